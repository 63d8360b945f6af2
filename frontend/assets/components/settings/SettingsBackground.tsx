import { useTranslator } from '../../i18n';
import { assetProtocolUrl } from '../../icons/icon_look';
import { chooseFile } from '../../store/shellApi';
import { useAppStore } from '../../store';
import { selectBgColor, selectBgImage, selectBgMode, selectBgOpacity } from '../../store/configSlice';
import { logError } from '../../store/helpers';

const IMAGE_FILTERS = [{ name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp', 'bmp', 'gif'] }];
const SWATCHES: readonly (string | null)[] = [null, '#000000', '#ffffff', '#333333', '#1a1a3e', '#0d2818', '#3a1010'];
const NO_COLOUR = 'repeating-conic-gradient(#555 0% 25%, #333 0% 50%) 50% / 10px 10px';
const MODES = [
  ['cover', 'bg.fill'],
  ['contain', 'bg.fit'],
  ['tile', 'bg.tile'],
  ['center', 'bg.center'],
] as const;

const CAPTION = { marginTop: 12, marginBottom: 6 } as const;
const ROW = { display: 'flex', flexWrap: 'wrap', gap: 8, alignItems: 'center' } as const;

async function pickImage() {
  try {
    const path = await chooseFile(IMAGE_FILTERS);
    if (path) useAppStore.getState().setBgImage(path);
  } catch (error) {
    logError('Image dialog error:', error);
  }
}

function Swatch({ colour, selected }: { colour: string | null; selected: boolean }) {
  return (
    <div
      data-swatch={colour ?? 'none'}
      onClick={() => useAppStore.getState().setBgColor(colour)}
      style={{
        width: 28,
        height: 28,
        borderRadius: 6,
        cursor: 'pointer',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        boxSizing: 'border-box',
        background: colour ?? NO_COLOUR,
        border: selected ? '2px solid var(--accent)' : '1px solid var(--border-color)',
      }}
    >
      {colour === null && <span style={{ fontSize: 11, color: 'var(--text-secondary)' }}>—</span>}
    </div>
  );
}

/** The picture or colour behind the file area, its opacity and how the picture is placed. */
export function SettingsBackground() {
  const t = useTranslator();
  const bgImage = useAppStore(selectBgImage);
  const bgColor = useAppStore(selectBgColor);
  const bgOpacity = useAppStore(selectBgOpacity);
  const bgMode = useAppStore(selectBgMode);
  const percent = Math.round(bgOpacity * 100);

  return (
    <>
      <div className="settings-row-desc" style={CAPTION}>{t('bg.image')}</div>
      <div style={ROW}>
        <button type="button" className="settings-btn" onClick={() => void pickImage()}>
          {t('bg.chooseImage')}
        </button>
        {bgImage && (
          <button type="button" className="settings-btn danger" onClick={() => useAppStore.getState().setBgImage(null)}>
            {t('bg.removeImage')}
          </button>
        )}
      </div>
      {bgImage && (
        <img
          data-bg-preview=""
          src={assetProtocolUrl(bgImage)}
          alt=""
          style={{
            display: 'block',
            marginTop: 8,
            maxWidth: 120,
            maxHeight: 80,
            borderRadius: 6,
            objectFit: 'cover',
            border: '1px solid var(--border-color)',
          }}
        />
      )}

      <div className="settings-row-desc" style={CAPTION}>{t('bg.color')}</div>
      <div style={ROW}>
        {SWATCHES.map((colour) => (
          <Swatch key={colour ?? 'none'} colour={colour} selected={colour === bgColor} />
        ))}
      </div>

      <div className="settings-row-desc" style={CAPTION}>
        {t('bg.opacity')} <span data-testid="bg-opacity">{percent}%</span>
      </div>
      <input
        type="range"
        className="view-slider wide"
        min={0}
        max={100}
        value={percent}
        onChange={(event) => useAppStore.getState().setBgOpacity(Number.parseInt(event.target.value, 10) / 100)}
      />

      <div className="settings-row-desc" style={CAPTION}>{t('bg.mode')}</div>
      <div style={ROW}>
        {MODES.map(([mode, key]) => (
          <button
            type="button"
            key={mode}
            className={`bg-mode-chip${bgMode === mode ? ' active' : ''}`}
            onClick={() => useAppStore.getState().setBgMode(mode)}
          >
            {t(key)}
          </button>
        ))}
      </div>
    </>
  );
}
