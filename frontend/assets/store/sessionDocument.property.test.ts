// Any stored session text, however damaged or hand-edited, restores to a document the page can
// draw, and a restored document survives being saved and restored again unchanged.
import fc from 'fast-check';
import { SESSION_KEYS, buildSessionText, parseSession, restoreSession } from './sessionDocument';
import { defaultTab } from './defaults';
import type { AppStore } from './types';

const detect = () => 'en';
const kindOf = (value: unknown) => (value === null ? 'null' : Array.isArray(value) ? 'array' : typeof value);
const defaults = restoreSession({ tabs: [{}] }, detect);
const nullable: Record<string, string> = { contextMenuConfig: 'object', bgImage: 'string', bgColor: 'string' };

// Tabs as stored: mostly records with the tab's own keys holding anything, sometimes no record.
const tabKeys = Object.keys(defaultTab());
const storedTab = fc.oneof(
  { weight: 4, arbitrary: fc.dictionary(fc.constantFrom(...tabKeys, 'extra'), fc.jsonValue(), { maxKeys: 8 }) },
  { weight: 1, arbitrary: fc.jsonValue() },
);
const storedDocument = fc
  .record({
    tabs: fc.array(storedTab, { minLength: 1, maxLength: 4 }),
    rest: fc.dictionary(fc.constantFrom(...SESSION_KEYS, 'sortAsc', 'sortBy', 'unknownKey'), fc.jsonValue(), { maxKeys: 12 }),
  })
  .map(({ tabs, rest }) => ({ ...rest, tabs }) as Record<string, unknown>);

const runs = { numRuns: 300 };

describe('restoring any stored session', () => {
  it('reads any text without throwing and keeps only documents with tabs', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.jsonValue().map((value) => JSON.stringify(value) ?? '')), (text) => {
        const parsed = parseSession(text);
        if (parsed !== null) expect(Array.isArray(parsed.tabs) && parsed.tabs.length > 0).toBe(true);
      }),
      runs,
    );
  });

  it('gives every session key a value of the kind the page expects', () => {
    fc.assert(
      fc.property(storedDocument, (document) => {
        const restored = restoreSession(document, detect) as Record<string, unknown>;
        expect(Object.keys(restored)).toEqual([...SESSION_KEYS]);
        for (const key of SESSION_KEYS) {
          const kind = kindOf(restored[key]);
          expect(kind === kindOf((defaults as Record<string, unknown>)[key]) || kind === nullable[key], key).toBe(true);
        }
      }),
      runs,
    );
  });

  it('gives every tab fields of the kinds a tab holds', () => {
    const tabKinds = Object.fromEntries(Object.entries(defaultTab()).map(([key, value]) => [key, kindOf(value)]));
    const nullableTab: Record<string, string> = { customTitle: 'string', color: 'string', groupId: 'string' };
    fc.assert(
      fc.property(storedDocument, (document) => {
        for (const tab of restoreSession(document, detect).tabs as unknown as Record<string, unknown>[]) {
          for (const [key, kind] of Object.entries(tabKinds)) {
            const found = kindOf(tab[key]);
            expect(found === kind || found === nullableTab[key], `${key}: ${JSON.stringify(tab[key])}`).toBe(true);
          }
          expect((tab.history as unknown[]).every((entry) => typeof entry === 'string')).toBe(true);
        }
      }),
      runs,
    );
  });

  // Compared as the save wrote it: a stored -0 (a hand edit) is saved as 0, the same number.
  it('comes back unchanged when saved and restored again', () => {
    fc.assert(
      fc.property(storedDocument, (document) => {
        const saved = buildSessionText(restoreSession(document, detect) as unknown as AppStore);
        const again = restoreSession(parseSession(saved)!, detect);
        expect(again).toEqual(JSON.parse(saved));
      }),
      runs,
    );
  });
});
