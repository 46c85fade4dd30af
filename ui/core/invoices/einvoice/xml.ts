// A small XML writer: documents are built as element trees and every text and
// attribute value is escaped when written, so no typed text can change the markup.

export interface XmlElement {
  name: string;
  attributes: Record<string, string>;
  children: XmlElement[];
  text?: string;
}

/** A child that may be left out: false and undefined write nothing. */
export type XmlChild = XmlElement | false | undefined;

/** An element holding other elements. */
export function element(name: string, children: XmlChild[], attributes: Record<string, string> = {}): XmlElement {
  return { name, attributes, children: children.filter((child): child is XmlElement => child !== false && child !== undefined) };
}

/** An element holding a text. */
export function textElement(name: string, text: string, attributes: Record<string, string> = {}): XmlElement {
  return { name, attributes, children: [], text };
}

/** A text element, or nothing when the text is empty. */
export function optionalText(name: string, text: string | undefined, attributes: Record<string, string> = {}): XmlElement | undefined {
  return text ? textElement(name, text, attributes) : undefined;
}

const ESCAPES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;', '\r': '&#13;' };

/**
 * The text with markup characters escaped and the characters XML 1.0 cannot hold
 * (control characters, halves of surrogate pairs) left out. A carriage return is
 * written as a reference, which readers would otherwise turn into a line feed.
 */
export function escapeXml(text: string): string {
  return text
    .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '')
    .replace(/[&<>"'\r]/g, (char) => ESCAPES[char]);
}

function attributesText(attributes: Record<string, string>): string {
  return Object.entries(attributes)
    .map(([name, value]) => ` ${name}="${escapeXml(value)}"`)
    .join('');
}

function lines(node: XmlElement, depth: number): string[] {
  const indent = '  '.repeat(depth);
  const open = `${node.name}${attributesText(node.attributes)}`;
  if (node.text !== undefined) return [`${indent}<${open}>${escapeXml(node.text)}</${node.name}>`];
  if (node.children.length === 0) return [`${indent}<${open}/>`];
  return [`${indent}<${open}>`, ...node.children.flatMap((child) => lines(child, depth + 1)), `${indent}</${node.name}>`];
}

/** The document in UTF-8 with its declaration, indented by two spaces. */
export function xmlDocument(root: XmlElement): string {
  return ['<?xml version="1.0" encoding="UTF-8"?>', ...lines(root, 0)].join('\n') + '\n';
}
