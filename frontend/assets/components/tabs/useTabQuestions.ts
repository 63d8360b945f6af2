// The strip's yes-or-no questions: one at a time, asked by its menus or by files dropped on a tab.
import { useEffect, useState } from 'react';
import { useTranslator } from '../../i18n';
import { onWindowEvent } from '../../lib/windowEvents';
import { useAppStore } from '../../store';
import { SETTINGS_PATH } from '../../store/defaults';
import type { ConfirmRequest } from './ConfirmPopup';
import { dropQuestion } from './tabStrip';

export function useTabQuestions() {
  const t = useTranslator();
  const store = useAppStore.getState;
  const [question, setQuestion] = useState<ConfirmRequest | null>(null);

  // Files dropped on a tab move into its folder only once the user says so.
  useEffect(
    () =>
      onWindowEvent('file-drop-on-tab', (detail) => {
        if (!detail || detail.tabPath === SETTINGS_PATH) return;
        setQuestion({
          x: window.innerWidth / 2 - 150,
          y: window.innerHeight / 2 - 50,
          message: dropQuestion(detail.paths, detail.tabTitle, t('common.move'), t('common.items')),
          onYes: () => void store().moveFilesToPath(detail.paths, detail.tabPath),
        });
      }),
    [t, store],
  );

  return { question, ask: setQuestion, dismiss: () => setQuestion(null) };
}
