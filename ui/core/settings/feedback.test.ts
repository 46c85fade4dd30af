import { describe, expect, it } from 'vitest';
import { feedbackAddress, operatingSystem } from './feedback';

const agents = {
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 Edg/120.0',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15 (KHTML, like Gecko)',
};

describe('operatingSystem', () => {
  it.each([
    [agents.linux, 'Linux'],
    [agents.windows, 'Windows'],
    [agents.mac, 'macOS'],
    ['SomeBot/1.0', 'Unknown'],
    ['', 'Unknown'],
  ])('reads %j as %s', (agent, system) => {
    expect(operatingSystem(agent)).toBe(system);
  });
});

describe('feedbackAddress', () => {
  it('adds the version, system, language and app to the page address, encoded', () => {
    const address = new URL(feedbackAddress('https://example.org/feedback', { version: '0.18.1', userAgent: agents.linux, locale: 'de-DE' }));
    expect(address.origin + address.pathname).toBe('https://example.org/feedback');
    expect([...address.searchParams]).toEqual([
      ['v', '0.18.1'],
      ['os', 'Linux'],
      ['locale', 'de-DE'],
      ['d_app', 'Ombravel Desktop'],
    ]);
    expect(address.search).toContain('d_app=Ombravel+Desktop');
  });

  it('leaves the language out when it is not known and keeps the page’s own parameters', () => {
    const address = new URL(feedbackAddress('https://example.org/f?source=app', { version: '1.0.0', userAgent: 'x' }));
    expect([...address.searchParams]).toEqual([
      ['source', 'app'],
      ['v', '1.0.0'],
      ['os', 'Unknown'],
      ['d_app', 'Ombravel Desktop'],
    ]);
  });
});
