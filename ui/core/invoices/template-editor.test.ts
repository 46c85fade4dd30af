import { describe, expect, it } from 'vitest';
import { defaultStore } from '../document/store';
import type { Store } from '../document/store-types';
import {
  addTemplate,
  canDeleteTemplate,
  deleteTemplate,
  deleteTemplateQuestion,
  duplicateTemplate,
  makeDefaultTemplate,
  setTemplateField,
  shownTemplate,
} from './template-editor';
import { makeTemplate, selectTemplate } from './templates';

const ids = (store: Store) => store.templates.map((template) => template.id);

describe('template editor rules', () => {
  it('adds a template with the default look named "New Template" at the end', () => {
    const store = defaultStore();
    const added = addTemplate(store, 'NEW');
    expect(added).toEqual(makeTemplate('NEW', 'New Template'));
    expect(ids(store)).toEqual(['classic', 'modern', 'summary', 'formal', 'NEW']);
  });

  it('duplicates Modern as "Modern Copy" with a new id and the same fields, sharing nothing', () => {
    const store = defaultStore();
    const modern = store.templates[1];
    const copy = duplicateTemplate(store, modern, 'COPY');
    expect(copy).toEqual({ ...modern, id: 'COPY', name: 'Modern Copy' });
    expect(store.templates.at(-1)).toBe(copy);
    copy.footer = 'Changed';
    expect(modern.footer).toBe('Thank you for your business');
  });

  it('names the template that takes the place of the one deleted', () => {
    const store = defaultStore();
    expect(deleteTemplateQuestion(store, store.templates[2])).toBe(
      'Delete “Summary”? Drafts and clients using it switch to Classic. Sent invoices keep their look.',
    );
    expect(deleteTemplateQuestion(store, store.templates[0])).toBe(
      'Delete “Classic”? Drafts and clients using it switch to Modern. Sent invoices keep their look.',
    );
  });

  it.each([
    { deleted: 'formal', selected: 'summary', left: ['classic', 'modern', 'summary'] },
    { deleted: 'modern', selected: 'classic', left: ['classic', 'summary', 'formal'] },
    { deleted: 'classic', selected: 'modern', left: ['modern', 'summary', 'formal'] },
  ])('deleting $deleted selects $selected', ({ deleted, selected, left }) => {
    const store = defaultStore();
    expect(deleteTemplate(store, deleted)).toBe(selected);
    expect(ids(store)).toEqual(left);
  });

  it('deleting the first template makes the second the default for drafts that name none', () => {
    const store = defaultStore();
    deleteTemplate(store, 'classic');
    expect(selectTemplate(store.templates, '').id).toBe('modern');
    expect(selectTemplate(store.templates, 'classic').id).toBe('modern');
  });

  it('keeps the last template', () => {
    const store = defaultStore();
    store.templates = [makeTemplate('ONLY', 'Only')];
    expect(canDeleteTemplate(store)).toBe(false);
    expect(deleteTemplate(store, 'ONLY')).toBeUndefined();
    expect(ids(store)).toEqual(['ONLY']);
    store.templates.push(makeTemplate('TWO', 'Two'));
    expect(canDeleteTemplate(store)).toBe(true);
  });

  it.each([
    { id: 'summary', order: ['summary', 'classic', 'modern', 'formal'] },
    { id: 'classic', order: ['classic', 'modern', 'summary', 'formal'] },
    { id: 'gone', order: ['classic', 'modern', 'summary', 'formal'] },
  ])('Make Default on $id gives $order', ({ id, order }) => {
    const store = defaultStore();
    makeDefaultTemplate(store, id);
    expect(ids(store)).toEqual(order);
  });

  it('shows the selected template, or the first once it is gone', () => {
    const store = defaultStore();
    expect(shownTemplate(store, 'formal').id).toBe('formal');
    expect(shownTemplate(store, undefined).id).toBe('classic');
    deleteTemplate(store, 'formal');
    expect(shownTemplate(store, 'formal').id).toBe('classic');
  });

  it('sets a field of a template while it is there', () => {
    const store = defaultStore();
    expect(setTemplateField(store, 'formal', 'footer', 'With thanks')).toBe(true);
    expect(selectTemplate(store.templates, 'formal').footer).toBe('With thanks');
    deleteTemplate(store, 'formal');
    expect(setTemplateField(store, 'formal', 'footer', 'Gone')).toBe(false);
    expect(store.templates.map((template) => template.footer)).not.toContain('Gone');
  });
});
