// The welcome tour's picture: one scene of the program at work, drawn on a canvas in
// scene units (see camera.ts). The desktop's top panel with the running timer in its
// tray, the timer's card, the week's hours, the clients with their rates, and time blocks
// flying from the clients into an invoice that fills with lines, tax and total and is
// stamped as a PDF. A small mascot watches the keys. `time` (milliseconds) moves
// everything but the invoice, which has a clock of its own (`invoiceTime`); the same
// times always give the same picture.

import { cameraScale, scene, type Camera } from './camera';

export interface Palette {
  background: string;
  card: string;
  stroke: string;
  ink: string;
  ink2: string;
  ink3: string;
  accent: string;
  money: string;
  danger: string;
}

/** The program's colour tokens, dark and light. */
export const palettes: Record<'dark' | 'light', Palette> = {
  dark: { background: '#000', card: '#0b0b0d', stroke: '#2a2a31', ink: '#f4f4f5', ink2: '#a1a1aa', ink3: '#6b6b74', accent: '#7c6cff', money: '#40d19e', danger: '#e5484d' },
  light: { background: '#fff', card: '#f7f7f9', stroke: '#d4d4db', ink: '#111114', ink2: '#5b5b66', ink3: '#8e8e98', accent: '#7c6cff', money: '#40d19e', danger: '#e5484d' },
};

const clients = [
  { name: 'Acme Co', rate: '$120/h', color: '#7C6CFF' },
  { name: 'Initech', rate: '$95/h', color: '#FFB400' },
  { name: 'Globex', rate: '$150/h', color: '#2EC4B6' },
];

/** Hours per client (in the order above) on each day of the week. */
const week = [
  [3, 2, 1],
  [4, 1, 2],
  [2, 3, 1.5],
  [5, 0, 2],
  [3, 2, 0.5],
  [1, 0, 0],
  [0, 0, 0],
];

/** What the running timer showed when the scene began, in seconds. */
const clockStart = 2832;

/** The invoice's lines: the lane a block flies from and what it becomes. */
const invoiceLines = [
  { client: 0, label: 'Website Redesign · 6.5 h', amount: '$780.00' },
  { client: 0, label: 'Brand Guidelines · 1.8 h', amount: '$216.00' },
  { client: 0, label: 'Landing Page · 2.7 h', amount: '$324.00' },
  { client: 0, label: 'Stock photography licence', amount: '$120.00' },
];

// The invoice's cycle, in milliseconds: blocks leave one after another, then tax, total and the stamp follow.
const cycleMs = 9000;
const firstDeparture = 600;
const departureGap = 750;
const flightMs = 900;
const taxAt = firstDeparture + invoiceLines.length * departureGap + flightMs;
const totalAt = taxAt + 400;
const stampAt = totalAt + 600;
const stampMs = 250;

/** The invoice's moment from which it shows whole, its stamp landed, until the cycle begins again. */
export const invoiceWholeAt = stampAt + stampMs;
/** How long the bars take to rise as the tour opens. */
export const barsRiseMs = 1200;

/** The moment of the cycle at which everything shows: the picture drawn without motion. */
export const stillTime = cycleMs - 1;

const font = (weight: number, size: number) => `${weight} ${size}px Inter, system-ui, sans-serif`;

function box(context: CanvasRenderingContext2D, x: number, y: number, width: number, height: number, radius: number, fill?: string, stroke?: string) {
  context.beginPath();
  context.roundRect(x, y, width, height, radius);
  if (fill) {
    context.fillStyle = fill;
    context.fill();
  }
  if (stroke) {
    context.strokeStyle = stroke;
    context.lineWidth = 1.5;
    context.stroke();
  }
}

function text(context: CanvasRenderingContext2D, value: string, x: number, y: number, style: string, color: string, align: CanvasTextAlign = 'left') {
  context.font = style;
  context.fillStyle = color;
  context.textAlign = align;
  context.fillText(value, x, y);
}

function clock(seconds: number): string {
  const whole = Math.floor(seconds);
  const minutes = Math.floor(whole / 60) % 60;
  return `${Math.floor(whole / 3600)}:${String(minutes).padStart(2, '0')}:${String(whole % 60).padStart(2, '0')}`;
}

function drawDots(context: CanvasRenderingContext2D, palette: Palette) {
  context.fillStyle = palette.stroke;
  for (let x = 20; x < scene.width; x += 40) {
    for (let y = 60; y < scene.height; y += 40) context.fillRect(x, y, 2, 2);
  }
}

/** The desktop's top panel: workspaces at the left, the clock in the middle, the tray with the running timer at the right. */
function drawTopPanel(context: CanvasRenderingContext2D, time: number, palette: Palette) {
  box(context, 0, 0, scene.width, 44, 0, palette.card);
  context.fillStyle = palette.stroke;
  context.fillRect(0, 44, scene.width, 1);
  box(context, 28, 17, 30, 10, 5, palette.ink);
  box(context, 66, 17, 10, 10, 5, palette.ink3);
  box(context, 84, 17, 10, 10, 5, palette.ink3);
  text(context, 'Tue 9:41', scene.width / 2, 28, font(600, 14), palette.ink, 'center');
  context.beginPath();
  context.arc(1186, 22, 8, 0, Math.PI * 2);
  context.fillStyle = palette.accent;
  context.fill();
  text(context, clock(clockStart + time / 1000), 1202, 28, font(600, 15), palette.ink);
  // The panel's status icons: network, sound, battery.
  context.fillStyle = palette.ink2;
  for (const [index, height] of [6, 10, 14].entries()) context.fillRect(1468 + index * 6, 30 - height, 4, height);
  context.beginPath();
  context.moveTo(1500, 19);
  context.lineTo(1506, 19);
  context.lineTo(1512, 14);
  context.lineTo(1512, 30);
  context.lineTo(1506, 25);
  context.lineTo(1500, 25);
  context.fill();
  box(context, 1528, 15, 24, 14, 3, undefined, palette.ink2);
  box(context, 1531, 18, 14, 8, 1.5, palette.ink2);
}

function drawNowTracking(context: CanvasRenderingContext2D, time: number, palette: Palette) {
  box(context, 1120, 62, 400, 196, 16, palette.card, palette.stroke);
  const pulse = 0.55 + 0.45 * Math.cos((time / 1000) * Math.PI);
  context.globalAlpha = pulse;
  context.beginPath();
  context.arc(1150, 92, 6, 0, Math.PI * 2);
  context.fillStyle = palette.danger;
  context.fill();
  context.globalAlpha = 1;
  text(context, 'NOW TRACKING', 1166, 97, font(700, 12), palette.ink3);
  text(context, 'Website Redesign', 1144, 136, font(700, 21), palette.ink);
  text(context, 'Acme Co', 1144, 162, font(400, 15), palette.ink2);
  text(context, clock(clockStart + time / 1000), 1144, 226, font(700, 38), palette.ink);
  context.beginPath();
  context.arc(1466, 212, 22, 0, Math.PI * 2);
  context.fillStyle = palette.ink;
  context.fill();
  box(context, 1458, 204, 16, 16, 3, palette.background);
}

function drawWeek(context: CanvasRenderingContext2D, time: number, palette: Palette) {
  box(context, 70, 100, 580, 400, 18, palette.card, palette.stroke);
  text(context, 'THIS WEEK', 100, 140, font(700, 13), palette.ink3);
  text(context, '31h 00m', 100, 176, font(700, 26), palette.ink);
  const baseline = 440;
  const hourHeight = 30;
  // The bars rise once, as the tour opens.
  const rise = Math.min(1, time / barsRiseMs);
  week.forEach((hours, day) => {
    const x = 110 + day * 74;
    let top = baseline;
    hours.forEach((value, client) => {
      const height = value * hourHeight * rise;
      if (height <= 0) return;
      top -= height;
      box(context, x, top, 44, height - 2, 6, clients[client].color);
    });
    text(context, 'MTWTFSS'[day], x + 22, baseline + 30, font(600, 14), palette.ink3, 'center');
  });
}

/** Where a lane's time blocks sit. */
function laneBlock(client: number, index: number) {
  return { x: 300 + index * 140, y: 568 + client * 124, width: 110 + ((client + index) % 3) * 12, height: 40 };
}

function drawLanes(context: CanvasRenderingContext2D, palette: Palette) {
  clients.forEach((client, lane) => {
    const y = 540 + lane * 124;
    box(context, 70, y, 720, 100, 16, palette.card, palette.stroke);
    context.beginPath();
    context.arc(100, y + 38, 7, 0, Math.PI * 2);
    context.fillStyle = client.color;
    context.fill();
    text(context, client.name, 116, y + 45, font(700, 19), palette.ink);
    text(context, client.rate, 100, y + 74, font(600, 15), palette.ink2);
    for (let index = 0; index < 3; index++) {
      const block = laneBlock(lane, index);
      context.globalAlpha = 0.35;
      box(context, block.x, block.y, block.width, block.height, 8, client.color);
      context.globalAlpha = 1;
    }
  });
}

const sheet = { x: 940, y: 300, width: 480, height: 650 };
const lineY = (index: number) => sheet.y + 210 + index * 50;

function drawInvoice(context: CanvasRenderingContext2D, moment: number) {
  // The invoice is paper: white in both themes.
  const ink = '#111114';
  const muted = '#5b5b66';
  context.shadowColor = 'rgb(0 0 0 / 0.25)';
  context.shadowBlur = 30;
  box(context, sheet.x, sheet.y, sheet.width, sheet.height, 12, '#ffffff');
  context.shadowBlur = 0;
  const left = sheet.x + 36;
  const right = sheet.x + sheet.width - 36;
  text(context, 'INVOICE', left, sheet.y + 62, font(700, 28), '#6c5ce7');
  text(context, 'INV-2026-002', right, sheet.y + 62, font(600, 14), muted, 'right');
  text(context, 'Bill to', left, sheet.y + 112, font(400, 13), muted);
  text(context, 'Acme Co', left, sheet.y + 136, font(700, 17), ink);
  context.fillStyle = '#e5e5ea';
  context.fillRect(left, sheet.y + 168, right - left, 2);
  invoiceLines.forEach((line, index) => {
    if (moment < arrival(index)) return;
    text(context, line.label, left, lineY(index), font(400, 15), ink);
    text(context, line.amount, right, lineY(index), font(600, 15), ink, 'right');
  });
  const footY = lineY(invoiceLines.length) + 20;
  if (moment >= taxAt) {
    context.fillStyle = '#e5e5ea';
    context.fillRect(left, footY - 34, right - left, 2);
    text(context, 'Tax 8.25 %', left, footY, font(400, 15), muted);
    text(context, '$118.80', right, footY, font(600, 15), ink, 'right');
  }
  if (moment >= totalAt) {
    text(context, 'Total', left, footY + 48, font(700, 20), ink);
    text(context, '$1,558.80', right, footY + 48, font(700, 22), ink, 'right');
  }
  if (moment >= stampAt) drawStamp(context, Math.min(1, (moment - stampAt) / stampMs));
}

function drawStamp(context: CanvasRenderingContext2D, progress: number) {
  const green = '#1f9d6f';
  context.save();
  context.translate(sheet.x + sheet.width - 120, sheet.y + sheet.height - 70);
  context.rotate(-0.2);
  const grow = 1.6 - 0.6 * progress;
  context.scale(grow, grow);
  context.globalAlpha = progress;
  context.beginPath();
  context.roundRect(-70, -28, 140, 56, 10);
  context.strokeStyle = green;
  context.lineWidth = 4;
  context.stroke();
  text(context, 'PDF ✓', 0, 11, font(700, 28), green, 'center');
  context.restore();
}

function arrival(index: number): number {
  return firstDeparture + index * departureGap + flightMs;
}

/** Blocks in the air: from their lane, in an arc, to their line on the invoice. */
function drawFlyingBlocks(context: CanvasRenderingContext2D, moment: number) {
  invoiceLines.forEach((line, index) => {
    const progress = (moment - (arrival(index) - flightMs)) / flightMs;
    if (progress <= 0 || progress >= 1) return;
    const from = laneBlock(line.client, index % 3);
    const to = { x: sheet.x + 36, y: lineY(index) - 20 };
    const eased = progress * progress * (3 - 2 * progress);
    const x = from.x + (to.x - from.x) * eased;
    const y = from.y + (to.y - from.y) * eased - Math.sin(Math.PI * eased) * 70;
    const shrink = 1 - 0.5 * eased;
    box(context, x, y, from.width * shrink, from.height * shrink, 8, clients[line.client].color);
  });
}

function drawKeys(context: CanvasRenderingContext2D, time: number, palette: Palette) {
  const keys = [
    { label: 'Ctrl', x: 650, y: 360, width: 74 },
    { label: '1–4', x: 740, y: 330, width: 64 },
    { label: 'N', x: 820, y: 350, width: 48 },
    { label: ',', x: 882, y: 384, width: 44 },
  ];
  keys.forEach((key, index) => {
    const lift = Math.max(0, Math.sin(time / 400 - index * 1.3)) * 4;
    box(context, key.x, key.y + 4, key.width, 44, 10, palette.stroke);
    box(context, key.x, key.y - lift, key.width, 44, 10, palette.card, palette.stroke);
    text(context, key.label, key.x + key.width / 2, key.y - lift + 28, font(600, 16), palette.ink, 'center');
  });
}

/** The mascot blinks for a moment every four seconds. */
export function blinking(time: number): boolean {
  return time % 4000 > 3850;
}

function drawMascot(context: CanvasRenderingContext2D, time: number, palette: Palette) {
  const x = 830;
  const y = 480 + Math.sin(time / 600) * 6;
  context.fillStyle = palette.accent;
  context.beginPath();
  context.ellipse(x - 16, y + 44, 12, 6, 0, 0, Math.PI * 2);
  context.ellipse(x + 16, y + 44, 12, 6, 0, 0, Math.PI * 2);
  context.fill();
  context.beginPath();
  context.arc(x, y, 42, 0, Math.PI * 2);
  context.fill();
  const closed = blinking(time);
  for (const side of [-1, 1]) {
    context.fillStyle = '#ffffff';
    context.beginPath();
    context.ellipse(x + side * 15, y - 8, 9, closed ? 1.5 : 11, 0, 0, Math.PI * 2);
    context.fill();
    if (closed) continue;
    context.fillStyle = '#111114';
    context.beginPath();
    context.arc(x + side * 15 + 2, y - 6, 4.5, 0, Math.PI * 2);
    context.fill();
  }
  // A little clock face on its belly, its hand going round.
  const hand = (time / 1000) * ((Math.PI * 2) / 60);
  context.strokeStyle = '#ffffff';
  context.lineWidth = 3;
  context.lineCap = 'round';
  context.beginPath();
  context.arc(x, y + 20, 11, 0, Math.PI * 2);
  context.stroke();
  context.lineWidth = 2.5;
  context.beginPath();
  context.moveTo(x + Math.sin(hand) * 7, y + 20 - Math.cos(hand) * 7);
  context.lineTo(x, y + 20);
  context.lineTo(x, y + 15);
  context.stroke();
}

/** The part of the canvas the camera looks through, in CSS pixels; the rest lies under the tour's text. */
export interface View {
  top: number;
  width: number;
  height: number;
}

/** Draws the scene through the camera, centred in the view; the canvas around it shows the scene's edges. */
export function drawScene(context: CanvasRenderingContext2D, view: View, camera: Camera, time: number, invoiceTime: number, palette: Palette) {
  context.save();
  context.fillStyle = palette.background;
  context.fillRect(0, 0, context.canvas.width, context.canvas.height);
  const scale = cameraScale(camera, view.width, view.height);
  context.translate(view.width / 2, view.top + view.height / 2);
  context.scale(scale, scale);
  context.translate(-camera.x, -camera.y);
  context.textBaseline = 'alphabetic';
  const moment = invoiceTime % cycleMs;
  drawDots(context, palette);
  drawWeek(context, time, palette);
  drawLanes(context, palette);
  drawKeys(context, time, palette);
  drawMascot(context, time, palette);
  drawInvoice(context, moment);
  drawTopPanel(context, time, palette);
  drawNowTracking(context, time, palette);
  drawFlyingBlocks(context, moment);
  context.restore();
}
