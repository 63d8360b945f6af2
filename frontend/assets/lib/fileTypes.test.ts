import { describeFileType, isImageExtension, isPdfExtension, isTextExtension, isVideoExtension } from './fileTypes';

describe('describeFileType', () => {
  it.each([
    ['TXT', 'Текстовый файл'],
    ['jpeg', 'Изображение JPEG'],
    ['7z', 'Архив 7z'],
    ['abc', 'Файл ABC'],
    ['constructor', 'Файл CONSTRUCTOR'],
    ['', 'Файл'],
  ])('%j is %j', (extension, text) => {
    expect(describeFileType(extension)).toBe(text);
  });
});

describe('preview kinds', () => {
  it.each([
    [isImageExtension, 'TIFF', true],
    [isImageExtension, 'pdf', false],
    [isTextExtension, 'log', true],
    [isTextExtension, 'docx', false],
    [isPdfExtension, 'PDF', true],
    [isVideoExtension, 'webm', true],
    [isVideoExtension, '', false],
    [isVideoExtension, undefined, false],
  ])('%o of %j is %s', (test, extension, expected) => {
    expect(test(extension)).toBe(expected);
  });
});
