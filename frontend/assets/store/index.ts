// The window's one store, composed of its slices, and the page's start action.
import { create } from 'zustand';
import { createStore, type StateCreator } from 'zustand/vanilla';
import { followLanguageOf } from '../i18n/useTranslator';
import { createCloudSlice } from './cloudSlice';
import { createConfigSlice, selectLanguage } from './configSlice';
import { createFileOpsSlice } from './fileOpsSlice';
import { createStoreRequests } from './latestRequest';
import { createListingSlice } from './listingSlice';
import { createSelectionSlice } from './selectionSlice';
import { createSessionSlice } from './sessionSlice';
import { createTabsSlice } from './tabsSlice';
import type { AppStore } from './types';

export type * from './types';
export type * from './cloudSlice';
export type * from './configSlice';
export type * from './fileOpsSlice';
export type * from './listingSlice';
export type * from './selectionSlice';
export type * from './sessionSlice';
export type * from './tabsSlice';

const composeStore: StateCreator<AppStore> = (set, get) => {
  const requests = createStoreRequests();
  return {
    ...createTabsSlice(set, get),
    ...createListingSlice(set, get, requests),
    ...createSelectionSlice(set, get, requests),
    ...createFileOpsSlice(set, get),
    ...createSessionSlice(set, get),
    ...createConfigSlice(set, get),
    ...createCloudSlice(set, get, requests),
  };
};

/** A store of its own, for tests and tools; the page uses `useAppStore`. */
export function createAppStore() {
  return createStore<AppStore>()(composeStore);
}

/** The window's store as a hook: `useAppStore(selector)`; also `useAppStore.getState()`. */
export const useAppStore = create<AppStore>()(composeStore);

// The page's texts follow the language this store holds.
followLanguageOf({ current: () => selectLanguage(useAppStore.getState()), subscribe: useAppStore.subscribe });
