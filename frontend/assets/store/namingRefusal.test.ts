import { callsOf, fileEntry, scriptShell, storeAt } from './testSupport';

type Store = ReturnType<typeof storeAt>;

const rename = (store: Store) => store.getState().renameFile(fileEntry('/w/keep.txt'), 'new name');
const newFolder = (store: Store) => store.getState().createNewFolder('new name');
const newFile = (store: Store) => store.getState().createNewFile('new name');
const typedAddress = (store: Store) => store.getState().goToTypedPath('/typed');

describe('a refused name', () => {
  // The action, the command, its refusal, the page's language → what the notice says.
  it.each([
    ['a rename the disk refused', rename, 'rename_item',
      'Cannot rename: too long: a name of 304 bytes, beyond the 255 this folder takes: `kkkk…`', 'en',
      'Cannot rename: the name is 304 bytes long, and this folder takes at most 255'],
    ['a rename refused before the disk was asked', rename, 'rename_item',
      'invalid args `newName` for command `rename_item`: invalid value: too long: a name of 800 bytes, beyond the 765 this system takes: `жж…`',
      'ru', 'Не удалось переименовать: длина имени — 800 байт, а система принимает не более 765'],
    ['a rename refused in UTF-16 units', rename, 'rename_item',
      'invalid args `newName` for command `rename_item`: invalid value: too long: a name of 300 UTF-16 units, beyond the 255 this system takes: `k…`',
      'en', 'Cannot rename: the name is 300 characters long, and this system takes at most 255'],
    ['a new folder whose path is too long', newFolder, 'create_folder',
      'invalid args `path` for command `create_folder`: invalid value: too long: a path of 4100 bytes, beyond the 4095 this system takes: `/a…`',
      'en', 'Cannot create the folder: the path is 4100 bytes long, and this system takes at most 4095'],
    ['a new folder of no name', newFolder, 'create_folder', 'Cannot create folder: Invalid name: a/b', 'ru',
      'Не удалось создать папку: имя не может быть пустым, «.» или «..» и не может содержать «/», «\\» или символ NUL'],
    ['a new file holding a NUL', newFile, 'create_file_cmd',
      'invalid args `name` for command `create_file_cmd`: invalid value: a string holding a NUL character, expected a path, a name or a handle, which cannot hold one',
      'en', 'Cannot create the file: a name cannot be empty, “.” or “..”, nor hold “/”, “\\” or a NUL character'],
    ['a new file whose name the disk refused', newFile, 'create_file_cmd',
      'Cannot create file: too long: a name of 256 bytes, beyond the 255 this folder takes: `a…`', 'en',
      'Cannot create the file: the name is 256 bytes long, and this folder takes at most 255'],
    ['a typed address holding a name too long', typedAddress, 'read_directory',
      'invalid args `path` for command `read_directory`: invalid value: too long: a name of 766 bytes, beyond the 765 this system takes: `n…`',
      'en', 'Cannot open: the name is 766 bytes long, and this system takes at most 765'],
  ])('shows %s in the words of the action, and logs the refusal whole', async (_, act, command, refusal, language, shown) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const calls = scriptShell({ [command]: () => Promise.reject(refusal), log_js_error: () => null });
    const store = storeAt('/w');
    store.setState({ language });
    await act(store);
    expect(store.getState().toast).toBe(shown);
    expect(store.getState().toastKind).toBe('failure');
    expect(callsOf(calls, 'log_js_error').map((args) => args.message)).toEqual([
      expect.stringMatching(/^(Rename|Create folder|Create file|Address) error: /),
    ]);
    expect(String(callsOf(calls, 'log_js_error')[0].message)).toContain(refusal);
    errors.mockRestore();
  });

  it('gives the address bar the same words', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    scriptShell({
      read_directory: () =>
        Promise.reject('invalid args `path` for command `read_directory`: invalid value: a string holding a NUL character'),
    });
    const store = storeAt('/w');
    store.setState({ language: 'en' });
    expect(await typedAddress(store)).toBe(
      'Cannot open: a name cannot be empty, “.” or “..”, nor hold “/”, “\\” or a NUL character',
    );
    errors.mockRestore();
  });

  it('shows any other failure as its text', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    // A name that only looks like a refusal's wording, in another failure's text.
    const text = 'Cannot rename: too long: a name of 9 bytes already exists';
    scriptShell({ rename_item: () => Promise.reject(text) });
    const store = storeAt('/w');
    await rename(store);
    expect(store.getState().toast).toBe(text);
    errors.mockRestore();
  });
});
