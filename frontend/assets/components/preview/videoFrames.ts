// Frames of a local video, taken in the page from the file the shell streams.
import { mediaStreamUrl } from './mediaAddress';
import { frameSize, frameTimes } from './previewLogic';

const METADATA_LIMIT_MS = 10000;
const SEEK_LIMIT_MS = 5000;
const JPEG_QUALITY = 0.7;

// What a file of each container most often holds (H.264 with AAC in MP4 and QuickTime files,
// VP8 with Vorbis in WebM), put to the player when a file gives no picture: where it has no
// decoder for that, the missing decoder is the likelier cause, not the file.
const USUAL_FORMATS: Record<string, string> = {
  mp4: 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"',
  mov: 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"',
  mkv: 'video/x-matroska; codecs="avc1.42E01E"',
  webm: 'video/webm; codecs="vp8, vorbis"',
};

/** The video could not be shown because the player has no decoder for its usual format. */
export class MissingDecoder extends Error {
  constructor(readonly format: string) {
    super(`No decoder for ${format}`);
  }
}

/** The usual format of the file at `path`'s kind when the player cannot decode it; else null. */
function undecodableFormat(video: HTMLVideoElement, path: string): string | null {
  const extension = /\.([^./]+)$/.exec(path)?.[1].toLowerCase() ?? '';
  const format = USUAL_FORMATS[extension];
  return format !== undefined && video.canPlayType(format) === '' ? format : null;
}

/** True once the video sends `done`; false on its error, or when `limitMs` passes first. */
function eventWithin(video: HTMLVideoElement, done: 'loadedmetadata' | 'seeked', limitMs: number): Promise<boolean> {
  return new Promise((resolve) => {
    const finish = (ok: boolean) => {
      clearTimeout(timer);
      video.removeEventListener(done, onDone);
      video.removeEventListener('error', onError);
      resolve(ok);
    };
    const onDone = () => finish(true);
    const onError = () => finish(false);
    const timer = setTimeout(() => finish(false), limitMs);
    video.addEventListener(done, onDone);
    video.addEventListener('error', onError);
  });
}

/** Moves the video to `time`; false when the move fails or does not finish in time. */
function seek(video: HTMLVideoElement, time: number): Promise<boolean> {
  const moved = eventWithin(video, 'seeked', SEEK_LIMIT_MS);
  video.currentTime = time;
  return moved;
}

/**
 * JPEG data URLs of up to eight frames of the video at `path`; empty when it cannot be read,
 * or when its stream has not told the video's length within 10 s. Rejects with MissingDecoder
 * when it gives no picture and the player cannot decode what such a file usually holds.
 */
export async function captureVideoFrames(path: string): Promise<string[]> {
  const video = document.createElement('video');
  video.muted = true;
  video.crossOrigin = 'anonymous';
  video.preload = 'metadata';
  video.src = await mediaStreamUrl(path);
  const loaded = eventWithin(video, 'loadedmetadata', METADATA_LIMIT_MS);
  const release = () => {
    video.removeAttribute('src');
    video.load();
  };
  const metadata = await loaded;
  const pictureLess = !metadata || (video.videoWidth === 0 && video.videoHeight === 0);
  const missing = pictureLess ? undecodableFormat(video, path) : null;
  if (!metadata || missing !== null) {
    release();
    if (missing !== null) throw new MissingDecoder(missing);
    return [];
  }
  const times = frameTimes(video.duration);
  const size = frameSize(video.videoWidth || 320, video.videoHeight || 320);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  const frames: string[] = [];
  for (const time of times) {
    if (!context || !(await seek(video, time))) continue;
    context.drawImage(video, 0, 0, size.width, size.height);
    frames.push(canvas.toDataURL('image/jpeg', JPEG_QUALITY));
  }
  release();
  return frames;
}
