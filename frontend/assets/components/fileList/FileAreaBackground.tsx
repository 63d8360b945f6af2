import { assetProtocolUrl } from '../../icons/icon_look';
import { useAppStore } from '../../store';
import { selectBgColor, selectBgImage, selectBgMode, selectBgOpacity, selectTheme } from '../../store/configSlice';
import { themePattern } from '../../theme/themes';

const PATTERN_OPACITY = 0.4;

const SIZING: Record<string, { size: string; repeat: string }> = {
  cover: { size: 'cover', repeat: 'no-repeat' },
  contain: { size: 'contain', repeat: 'no-repeat' },
  tile: { size: 'auto', repeat: 'repeat' },
  center: { size: 'auto', repeat: 'no-repeat' },
};

/** The picture or colour behind the items, when the user or the theme asks for one. */
export function FileAreaBackground() {
  const bgImage = useAppStore(selectBgImage);
  const bgColor = useAppStore(selectBgColor);
  const bgMode = useAppStore(selectBgMode);
  const bgOpacity = useAppStore(selectBgOpacity);
  const theme = useAppStore(selectTheme);
  const pattern = themePattern(theme);
  if (!bgImage && !bgColor && !pattern) return null;

  if (!bgImage && !bgColor) {
    return <div className="file-area-bg" style={{ background: pattern, opacity: PATTERN_OPACITY }} />;
  }
  const sizing = SIZING[bgMode] ?? SIZING.cover;
  return (
    <div
      className="file-area-bg"
      style={{
        backgroundImage: bgImage ? `url("${assetProtocolUrl(bgImage)}")` : undefined,
        backgroundColor: bgColor ?? 'transparent',
        backgroundSize: sizing.size,
        backgroundRepeat: sizing.repeat,
        backgroundPosition: 'center',
        opacity: bgOpacity,
      }}
    />
  );
}
