import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { useTranslator } from '../../i18n';
import { FileIcon } from '../../icons/FileIcon';
import { describeFileType } from '../../lib/fileTypes';
import { formatSize } from '../../lib/formatSize';
import { shownText } from '../../lib/nameText';
import type { FileEntry } from '../../lib/records';
import { useAppStore } from '../../store';
import { selectPreviewFile } from '../../store/configSlice';
import { selectSelectedFiles } from '../../store/selectionSlice';
import { imagePreview, pdfPreview, textPreview } from '../../store/itemContent';
import { previewKind } from './previewLogic';
import { captureVideoFrames, MissingDecoder } from './videoFrames';

const FRAME_INTERVAL_MS = 1500;

interface Content {
  // The item the content was read for.
  path: string | null;
  image: string | null;
  // The image could not be had or drawn: the panel says so rather than stay blank.
  imageFailed: boolean;
  text: string | null;
  encoding: string | null;
  pdfText: string | null;
  frames: string[] | null;
  // No frames because the player lacks the decoder, not because the file is broken.
  noDecoder: boolean;
  loading: boolean;
}

const EMPTY: Content = { path: null, image: null, imageFailed: false, text: null, encoding: null, pdfText: null, frames: null, noDecoder: false, loading: false };

/** The store's item to preview: the one asked for, else the first selected. */
function shownItem(previewFile: FileEntry | null, selected: FileEntry[]): FileEntry | null {
  return previewFile ?? selected[0] ?? null;
}

function InfoRow({ label, value }: { label: string; value: string }) {
  return (
    <div className="preview-info-row">
      <span className="preview-info-label">{label}</span>
      <span className="preview-info-value">{value}</span>
    </div>
  );
}

/** The column at the right of the list: the item's content by kind and its properties. */
export function PreviewPanel({ style }: { style?: CSSProperties }) {
  const t = useTranslator();
  const previewFile = useAppStore(selectPreviewFile);
  const selected = useAppStore(selectSelectedFiles);
  const item = shownItem(previewFile, selected);
  const [content, setContent] = useState<Content>(EMPTY);
  const [frame, setFrame] = useState(0);
  // Numbers the loads: an answer that arrives after the item changed again is dropped.
  const request = useRef(0);
  // Only the path starts a load: the translator is read when it runs, not watched.
  const translator = useRef(t);
  translator.current = t;
  const path = item?.path ?? null;
  const kind = item ? previewKind(item) : null;

  useEffect(() => {
    const id = ++request.current;
    setContent({ ...EMPTY, path });
    setFrame(0);
    if (path === null || kind === null) return;
    const apply = (change: Partial<Content>) => {
      if (request.current === id) setContent((current) => ({ ...current, ...change }));
    };
    const readError = translator.current('preview.readError');
    if (kind === 'image') {
      imagePreview(path).then(
        (image) => apply({ image }),
        () => apply({ imageFailed: true }),
      );
    } else if (kind === 'text') {
      textPreview(path).then(
        (preview) =>
          apply(preview.is_text
            ? { text: preview.text, encoding: preview.encoding }
            : { text: translator.current('preview.notText') }),
        () => apply({ text: readError }),
      );
    } else if (kind === 'pdf') {
      apply({ loading: true });
      pdfPreview(path).then(
        (pdfText) => apply({ pdfText, loading: false }),
        () => apply({ pdfText: readError, loading: false }),
      );
    } else {
      apply({ loading: true });
      captureVideoFrames(path).then(
        (frames) => apply({ frames, loading: false }),
        (reason) => apply({ frames: [], noDecoder: reason instanceof MissingDecoder, loading: false }),
      );
    }
  }, [path, kind]);

  // The content belongs to the path shown: a new path starts with a fresh, unfailed image.
  const markImageFailed = () => setContent((current) => ({ ...current, imageFailed: true }));

  // Until the new item's load has begun, the content is still the last item's: it is not drawn
  // under the new item's name.
  const shown = content.path === path ? content : EMPTY;
  const frameCount = shown.frames?.length ?? 0;
  useEffect(() => {
    if (frameCount <= 1) return;
    const timer = setInterval(() => setFrame((current) => (current + 1) % frameCount), FRAME_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [frameCount]);

  if (!item) {
    return (
      <div className="preview-panel" style={style}>
        <div className="empty-state">{t('preview.select')}</div>
      </div>
    );
  }
  return (
    <div className="preview-panel" style={style}>
      <FileIcon file={item} size={32} />
      <div className="preview-title">{shownText(item.name)}</div>
      {shown.loading && <div>{t('preview.loading')}</div>}
      {kind === 'image' && shown.image && !shown.imageFailed && (
        // Keyed by the path: a picture that failed leaves nothing behind for the next one.
        <img key={path} className="preview-image" src={shown.image} alt="" onError={markImageFailed} />
      )}
      {kind === 'image' && shown.imageFailed && <em>{t('preview.cannotShow')}</em>}
      {kind === 'text' && shown.text && <pre className="preview-text">{shown.text}</pre>}
      {kind === 'pdf' && shown.pdfText && <pre className="preview-text">{shown.pdfText}</pre>}
      {kind === 'video' && frameCount > 0 && (
        <div className="preview-video-cycle">
          <img className="preview-video-frame" src={shown.frames![frame % frameCount]} alt="" />
          <div className="preview-video-dots">
            {shown.frames!.map((_, i) => (
              <span key={i} className={i === frame % frameCount ? 'preview-video-dot active' : 'preview-video-dot'} />
            ))}
          </div>
        </div>
      )}
      {kind === 'video' && shown.frames !== null && frameCount === 0 && !shown.loading && (
        <em>{t(shown.noDecoder ? 'preview.noDecoder' : 'preview.readError')}</em>
      )}
      <div className="preview-info">
        <InfoRow label={t('preview.type')} value={item.is_dir ? t('file.folder') : describeFileType(item.extension)} />
        {!item.is_dir && <InfoRow label={t('preview.size')} value={formatSize(item.size)} />}
        <InfoRow label={t('preview.modified')} value={item.modified} />
        <InfoRow label={t('preview.created')} value={item.created} />
        {kind === 'text' && shown.encoding && <InfoRow label={t('preview.encoding')} value={shown.encoding} />}
        {item.readonly && <InfoRow label={t('prop.attributes')} value={t('preview.readonly')} />}
      </div>
    </div>
  );
}
