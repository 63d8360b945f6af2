// The choices the search box's filters offer: size units and type groups.

export const searchSizeUnits: Record<'KB' | 'MB' | 'GB', number> = {
  KB: 1024,
  MB: 1024 * 1024,
  GB: 1024 * 1024 * 1024,
};

export interface SearchTypeGroup {
  key: string;
  labelKey: string;
  extensions: string[];
}

const group = (key: string, extensions: string): SearchTypeGroup => ({
  key,
  labelKey: `filter.${key}`,
  extensions: extensions.split(' '),
});

export const searchTypeGroups: readonly SearchTypeGroup[] = [
  group('images', 'jpg jpeg png gif svg webp bmp ico tiff'),
  group('video', 'mp4 avi mkv mov wmv flv webm'),
  group('audio', 'mp3 wav flac aac ogg wma m4a'),
  group('documents', 'pdf doc docx xls xlsx ppt pptx txt rtf md'),
  group('archives', 'zip rar 7z tar gz bz2 xz'),
  group('code', 'js ts jsx tsx py rs go java c cpp cs rb php html css'),
];
