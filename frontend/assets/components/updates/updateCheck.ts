// Whether a newer build exists: the page fetches the manifests through the back end, picks the
// winner and compares it with its own version.
import { outsideAddress } from '../../store/outsideAddresses';
import { updateManifest } from '../../store/updates';
import { PAGE_VERSION } from './pageVersion';

export type ManifestNotes = string | { ru?: string; en?: string } | null | undefined;

export type UpdateCheckResult =
  | { hasUpdate: true; version: string; url: string; notes: string; beta: boolean }
  | { hasUpdate: false }
  | { error: 'no_connection' };

interface Candidate {
  version: string;
  url: string;
  notes: string;
  beta: boolean;
}

function versionParts(version: string): { core: number[]; rank: number } {
  const [core, tag] = version.split('-');
  const numbers = core.split('.').map((piece) => {
    const value = Number(piece);
    return piece !== '' && Number.isFinite(value) ? value : 0;
  });
  if (tag === undefined || tag === '') return { core: numbers, rank: Infinity };
  const beta = /beta\.?(\d+)/.exec(tag);
  return { core: numbers, rank: beta ? Number(beta[1]) : 0 };
}

/** 1 when `a` is newer than `b`, -1 when older, 0 when equal; a release outranks its betas. */
export function compareVersions(a: string, b: string): number {
  const left = versionParts(a);
  const right = versionParts(b);
  const places = Math.max(left.core.length, right.core.length);
  for (let i = 0; i < places; i += 1) {
    const x = left.core[i] ?? 0;
    const y = right.core[i] ?? 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  if (left.rank === right.rank) return 0;
  return left.rank > right.rank ? 1 : -1;
}

/** The notes to show in `language`: an object gives its own language's text, then English, then Russian. */
export function localizeNotes(notes: ManifestNotes, language: string): string {
  if (!notes) return '';
  if (typeof notes === 'string') return notes;
  const own = language === 'ru' ? notes.ru : notes.en;
  return own || notes.en || notes.ru || '';
}

async function fetchCandidate(url: string, beta: boolean, language: string): Promise<Candidate> {
  const manifest: unknown = JSON.parse(await updateManifest(url));
  if (typeof manifest !== 'object' || manifest === null) throw new Error('not a manifest');
  const fields = manifest as { version?: unknown; url?: unknown; notes?: ManifestNotes };
  if (typeof fields.version !== 'string') throw new Error('no version');
  return {
    version: fields.version,
    url: typeof fields.url === 'string' ? fields.url : '',
    notes: localizeNotes(fields.notes, language),
    beta,
  };
}

/** Checks the stable manifest and, with `beta`, the beta one; never rejects. */
export async function runUpdateCheck(beta: boolean, language: string): Promise<UpdateCheckResult> {
  try {
    const base = await outsideAddress('update_base');
    let candidate = await fetchCandidate(`${base}/version.json`, false, language);
    if (beta) {
      try {
        const offered = await fetchCandidate(`${base}/version-beta.json`, true, language);
        if (compareVersions(offered.version, candidate.version) === 1) candidate = offered;
      } catch {
        // The stable manifest alone decides.
      }
    }
    if (compareVersions(candidate.version, PAGE_VERSION) !== 1) return { hasUpdate: false };
    return { hasUpdate: true, ...candidate };
  } catch {
    return { error: 'no_connection' };
  }
}
