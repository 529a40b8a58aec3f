import { describe, expect, it } from 'vitest';
import { osText } from './SettingsPage.logic';

describe('osText', () => {
  it.each([
    [{ name: 'Windows 11 Pro', version: '11 (22631)', build: '22631' }, 'Windows 11 Pro (build 22631)'],
    [{ name: 'Windows 10 Home (22631)', build: '22631' }, 'Windows 10 Home (22631)'],
    [{ name: 'Windows 11 Pro', build: '' }, 'Windows 11 Pro'],
    [{ name: '  ', build: '19045' }, 'Windows (build 19045)'],
    [null, 'Windows'],
    [{ name: 7, build: null } as unknown as object, 'Windows'],
  ])('%j', (os, text) => {
    expect(osText(os)).toBe(text);
  });
});
