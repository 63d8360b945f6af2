import { useEffect, useState } from 'react';
import { FileIconView } from '../icons/FileIcon';
import type { FileKind, IconEntry } from '../icons/file_kind';
import type { IconLook } from '../icons/icon_look';
import { LanguageRunners } from '../icons/LanguageRunners';
import { UpdateProgressScene } from '../icons/UpdateProgressScene';
import { applyTheme } from '../theme/apply_theme';
import { ICON_STYLES } from '../theme/icon_styles';
import { THEME_COLOR_KEYS, THEMES, themePattern } from '../theme/themes';
import { StylesheetSample } from './StylesheetSample';

// A page for looking at the themes, icons and artwork; it is not part of the program.
// Query keys: theme (applied to the page), section (themes, icons, art, sheet).

const SAMPLE_EXTENSIONS: readonly [FileKind, string][] = [
  ['folder', ''], ['image', 'png'], ['video', 'mp4'], ['audio', 'mp3'], ['pdf', 'pdf'], ['word', 'docx'],
  ['excel', 'xlsx'], ['powerpoint', 'pptx'], ['text', 'txt'], ['code', 'ts'], ['web', 'html'],
  ['config', 'json'], ['archive', 'zip'], ['executable', 'exe'], ['font', 'ttf'], ['database', 'db'],
  ['file', 'bin'],
];

const SAMPLES: readonly IconEntry[] = SAMPLE_EXTENSIONS.map(([kind, extension]) => ({
  path: `/sample/${kind}.${extension}`, is_dir: kind === 'folder', extension,
}));

const SIZES = [16, 40];
const PACK_THEMES = ['zemrath', 'star-wars', 'school-board', 'stadium', 'cosmonaut', 'dark-ocean'];

function query(key: string): string | null {
  return new URLSearchParams(window.location.search).get(key);
}

function ThemeSwatches() {
  return (
    <section>
      <h2>Themes</h2>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(320px, 1fr))', gap: 8 }}>
        {THEMES.map((theme) => (
          <div key={theme.id} style={{ border: '1px solid var(--border-color)', borderRadius: 6, padding: 6 }}>
            <div style={{ fontSize: 11, marginBottom: 4 }}>
              {theme.name} <span style={{ color: 'var(--text-muted)' }}>{theme.id} · {theme.group}</span>
            </div>
            <div style={{ display: 'flex' }}>
              {THEME_COLOR_KEYS.map((key) => (
                <div key={key} title={key} style={{ flex: 1, height: 22, background: theme.colors[key] }} />
              ))}
            </div>
            {theme.bgPattern && (
              <div
                style={{
                  height: 40, marginTop: 4, position: 'relative', background: theme.colors.bgPrimary, borderRadius: 4,
                  overflow: 'hidden',
                }}
              >
                <div style={{ position: 'absolute', inset: 0, background: themePattern(theme.id), opacity: 0.4 }} />
              </div>
            )}
          </div>
        ))}
      </div>
    </section>
  );
}

function IconRow({ look, label }: { look: IconLook; label: string }) {
  return (
    <tr>
      <td style={{ fontSize: 11, paddingRight: 12, whiteSpace: 'nowrap' }}>{label}</td>
      {SIZES.map((size) => (
        <td key={size} style={{ paddingRight: 16 }}>
          <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
            {SAMPLES.map((file) => <FileIconView key={file.path} file={file} size={size} look={look} />)}
          </div>
        </td>
      ))}
    </tr>
  );
}

function IconTable({ theme }: { theme: string }) {
  const look: IconLook = { iconTheme: 'default', theme, showThumbnails: false };
  return (
    <section>
      <h2>Icon styles</h2>
      <table style={{ borderSpacing: '0 6px' }}>
        <tbody>
          {ICON_STYLES.filter((style) => style.id !== 'themed').map((style) => (
            <IconRow key={style.id} look={{ ...look, iconTheme: style.id }} label={`${style.name}`} />
          ))}
          {PACK_THEMES.map((packTheme) => (
            <IconRow key={packTheme} look={{ ...look, iconTheme: 'themed', theme: packTheme }} label={`themed · ${packTheme}`} />
          ))}
          <IconRow look={{ ...look, iconTheme: 'no-such-style' }} label="unknown style" />
        </tbody>
      </table>
    </section>
  );
}

function Artwork() {
  return (
    <section>
      <h2>Artwork</h2>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 12 }}>
        {[0, 50, 90, 96, 100].map((progress) => (
          <div key={progress} style={{ position: 'relative' }}>
            <UpdateProgressScene progress={progress} lang={progress === 100 ? 'en' : 'ru'} />
            <div className="korvel-progress-text">{progress}%</div>
          </div>
        ))}
        <div className="lang-feature">
          <LanguageRunners />
          <div className="lang-feature-row">
            <span className="lang-feature-current">Русский</span>
            <span className="lang-feature-code">RU</span>
          </div>
        </div>
      </div>
    </section>
  );
}

export function Gallery() {
  const [theme] = useState(() => query('theme') ?? 'dark-default');
  const section = query('section');
  useEffect(() => {
    applyTheme(theme);
  }, [theme]);
  const show = (name: string) => !section || section === name;

  return (
    <div style={{ height: '100%', overflow: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 20 }}>
      {show('sheet') && <StylesheetSample theme={theme} />}
      {show('icons') && <IconTable theme={theme} />}
      {show('themes') && <ThemeSwatches />}
      {show('art') && <Artwork />}
    </div>
  );
}
