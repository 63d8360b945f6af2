import { useEffect, useState } from 'react';
import { invokeCommand, windowLabel } from '../bridge';
import { BridgeStatus } from './BridgeStatus';
import { probeBridge, type ProbeReport } from './bridgeProbe';
import { TitleBar } from './TitleBar';

/** The application window: its title bar and, for now, what the start-up calls answered. */
export function AppFrame() {
  const [report, setReport] = useState<ProbeReport | null>(null);

  useEffect(() => {
    const label = windowLabel();
    let live = true;
    probeBridge(invokeCommand, label).then((answer) => live && setReport(answer));
    // Only "main" keeps the marker of a run that has not ended.
    const markClean = () => void invokeCommand('mark_clean_exit').catch(() => undefined);
    if (label === 'main') window.addEventListener('unload', markClean);
    return () => {
      live = false;
      window.removeEventListener('unload', markClean);
    };
  }, []);

  return (
    <div className="app-frame" data-testid="app-frame">
      <TitleBar title="Zemrath Tovimark" />
      <main className="app-body">
        <BridgeStatus report={report} />
      </main>
    </div>
  );
}
