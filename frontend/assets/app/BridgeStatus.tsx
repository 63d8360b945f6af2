import type { Outcome, ProbeReport } from './bridgeProbe';

function OutcomeLine<T>({ name, outcome, show }: { name: string; outcome: Outcome<T>; show: (value: T) => string }) {
  return (
    <li data-testid={`probe-${name}`} className={outcome.ok ? 'ok' : 'error'}>
      <code>{name}</code>: {outcome.ok ? show(outcome.value) : outcome.error}
    </li>
  );
}

/** What the start-up calls answered, with the listed folder's entries. */
export function BridgeStatus({ report }: { report: ProbeReport | null }) {
  if (report === null) {
    return (
      <div className="bridge-status" data-testid="bridge-status" data-state="pending">
        Connecting…
      </div>
    );
  }
  const { uncleanExit, session, quickAccess, folder, entries } = report;
  return (
    <div className="bridge-status" data-testid="bridge-status" data-state="done">
      <ul className="probe-list">
        {uncleanExit && (
          <OutcomeLine name="check_unclean_exit" outcome={uncleanExit} show={(unclean) => (unclean ? 'the last run did not end cleanly' : 'clean')} />
        )}
        <OutcomeLine name="load_session" outcome={session} show={(text) => (text === null || text === 'null' ? 'no saved session' : `${text.length} characters`)} />
        <OutcomeLine name="get_quick_access" outcome={quickAccess} show={(items) => items.map((item) => item.name).join(', ') || 'none'} />
      </ul>
      <h2 className="folder-path" data-testid="folder-path">
        {folder ?? '—'}
      </h2>
      {entries.ok ? (
        <ul className="entry-list" data-testid="entry-list">
          {entries.value.map((entry) => (
            <li key={entry.path} data-testid="entry" data-kind={entry.is_dir ? 'folder' : 'file'}>
              <span className="entry-name">{entry.name}</span>
              <span className="entry-size">{entry.is_dir ? '' : entry.size}</span>
            </li>
          ))}
        </ul>
      ) : (
        <div className="entry-error" data-testid="entry-error">
          {entries.error}
        </div>
      )}
    </div>
  );
}
