import { useState } from 'react';
import { useAppStore } from '../store';
import { selectIconTheme, selectTheme } from '../store/configSlice';
import { selectShowThumbnails } from '../store/listingSlice';
import { ClassicIcon } from './ClassicIcon';
import { fileKindOf, hasThumbnailExtension, type IconEntry } from './file_kind';
import { iconDrawingFor } from './icon_drawing';
import type { IconLook } from './icon_look';
import { ThemedPackIcon } from './ThemedPackIcon';
import { useThumbnail } from './use_thumbnail';

// Below this edge a thumbnail would be too small to recognise.
const THUMBNAIL_MIN_SIZE = 28;

export interface FileIconProps {
  file: IconEntry;
  size?: number;
}

/** The entry's picture under explicit settings: its own image when allowed, else its kind's icon. */
export function FileIconView({ file, size = 16, look }: FileIconProps & { look: IconLook }) {
  // Only the last failure counts: a new path gets a fresh try.
  const [failedPath, setFailedPath] = useState<string | null>(null);
  const box = { width: size, height: size };

  const path = file.path;
  const showThumbnail = look.showThumbnails && size >= THUMBNAIL_MIN_SIZE && !!path
    && hasThumbnailExtension(file) && failedPath !== path;
  const thumbnail = useThumbnail(showThumbnail ? path : null, size, `${file.size ?? ''} ${file.modified ?? ''}`,
    () => setFailedPath(path));
  if (showThumbnail) {
    return (
      <span className="file-icon thumb" style={box}>
        {thumbnail && (
          <img src={thumbnail} alt="" decoding="async" draggable={false} onError={() => setFailedPath(path)} />
        )}
      </span>
    );
  }

  const drawing = iconDrawingFor(fileKindOf(file), look.iconTheme, look.theme);
  return (
    <span className="file-icon" style={box}>
      {drawing.type === 'classic' && <ClassicIcon kind={drawing.kind} size={size} />}
      {drawing.type === 'pack' && <ThemedPackIcon pack={drawing.pack} shape={drawing.shape} size={size} />}
      {drawing.type === 'glyph' && (
        <drawing.glyph size={size} color={drawing.color} strokeWidth={drawing.strokeWidth} aria-hidden="true" />
      )}
    </span>
  );
}

/** The entry's picture in the page's current icon style, theme and thumbnail setting. */
export function FileIcon(props: FileIconProps) {
  const iconTheme = useAppStore(selectIconTheme);
  const theme = useAppStore(selectTheme);
  const showThumbnails = useAppStore(selectShowThumbnails);
  return <FileIconView {...props} look={{ iconTheme, theme, showThumbnails }} />;
}
