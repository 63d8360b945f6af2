import { ArrowLeft, ArrowRight, Copy, FolderPlus, HardDrive, Minus, Plus, Scissors, Search, Square, Trash2, X } from 'lucide-react';
import { FileIcon } from '../icons/FileIcon';
import type { IconEntry } from '../icons/file_kind';
import { THEMES, themePattern } from '../theme/themes';

// A still picture of the main regions, drawn with the stylesheet's class names only.

const ROWS: readonly (IconEntry & { name: string; state?: string })[] = [
  { name: 'Документы', path: '/home/u/Документы', is_dir: true, extension: '' },
  { name: 'report.pdf', path: '/home/u/report.pdf', is_dir: false, extension: 'pdf', state: 'selected' },
  { name: 'notes.md', path: '/home/u/notes.md', is_dir: false, extension: 'md' },
  { name: 'backup.zip', path: '/home/u/backup.zip', is_dir: false, extension: 'zip', state: 'cut' },
  { name: 'main.rs', path: '/home/u/main.rs', is_dir: false, extension: 'rs' },
];

function TabStrip() {
  return (
    <div className="tab-bar">
      <div className="tab-bar-scroll">
        <div className="tab active"><span className="tab-title">Загрузки</span><span className="tab-close"><X size={14} /></span></div>
        <div className="tab"><div className="tab-color-bar" style={{ background: '#e06c75' }} /><span className="tab-title">Документы</span><span className="tab-close"><X size={14} /></span></div>
        <div className="tab multi-selected"><span className="tab-title">Проекты</span><span className="tab-close"><X size={14} /></span></div>
        <button className="tab-add"><Plus size={16} /></button>
      </div>
      <div className="tab-bar-spacer" />
      <div className="window-controls">
        <button className="win-btn"><Minus size={14} /></button>
        <button className="win-btn"><Square size={12} /></button>
        <button className="win-btn win-close"><X size={14} /></button>
      </div>
    </div>
  );
}

function Bars() {
  return (
    <>
      <div className="nav-bar">
        <button className="nav-btn"><ArrowLeft size={16} /></button>
        <button className="nav-btn" disabled><ArrowRight size={16} /></button>
        <div className="breadcrumb">
          <span className="breadcrumb-item">home</span><span className="breadcrumb-separator">›</span>
          <span className="breadcrumb-item">u</span>
        </div>
        <div className="search-box"><Search size={14} /><input placeholder="Поиск" /></div>
      </div>
      <div className="toolbar">
        <button className="toolbar-btn"><FolderPlus size={15} />Создать</button>
        <div className="toolbar-divider" />
        <button className="toolbar-btn"><Copy size={15} />Копировать</button>
        <button className="toolbar-btn"><Scissors size={15} />Вырезать</button>
        <button className="toolbar-btn" disabled><Trash2 size={15} />Удалить</button>
        <div className="toolbar-spacer" />
      </div>
      <div className="loading-bar" />
    </>
  );
}

function FileList({ theme }: { theme: string }) {
  const pattern = themePattern(theme);
  return (
    <div className="file-area">
      {pattern && <div className="file-area-bg" style={{ background: pattern, opacity: 0.4 }} />}
      <div className="file-list-header">
        <div className="file-list-header-cell">Имя</div>
        <div className="file-list-header-cell"><div className="col-resize-handle" />Изменён</div>
        <div className="file-list-header-cell"><div className="col-resize-handle" />Тип</div>
        <div className="file-list-header-cell"><div className="col-resize-handle" />Размер</div>
      </div>
      <div className="file-group-header"><span>Сегодня</span><span className="file-group-count">5</span></div>
      {ROWS.map((row) => (
        <div key={row.path} className={`file-row ${row.state ?? ''}`}>
          <div className="file-cell"><FileIcon file={row} /><span className="file-name">{row.name}</span></div>
          <div className="file-cell secondary">16.12.2026 02:20</div>
          <div className="file-cell secondary">{row.is_dir ? 'Папка' : row.extension}</div>
          <div className="file-cell secondary">{row.is_dir ? '' : '1.5 КБ'}</div>
        </div>
      ))}
    </div>
  );
}

function Floating() {
  return (
    <div style={{ display: 'flex', gap: 16, alignItems: 'flex-start', padding: 12, flexWrap: 'wrap' }}>
      <div className="context-menu" style={{ position: 'static' }}>
        <div className="context-menu-label">Файл</div>
        <div className="context-menu-item"><Copy size={14} />Копировать<span className="shortcut">Ctrl+C</span></div>
        <div className="context-menu-divider" />
        <div className="context-menu-item danger"><Trash2 size={14} />Удалить<span className="shortcut">Del</span></div>
      </div>
      <div className="dialog">
        <div className="dialog-title">Новая папка</div>
        <input className="dialog-input" defaultValue="Новая папка" />
        <div className="dialog-actions">
          <button className="dialog-btn secondary">Отмена</button>
          <button className="dialog-btn danger">Удалить</button>
          <button className="dialog-btn primary">Создать</button>
        </div>
      </div>
      <div style={{ width: 360 }}>
        <div className="settings-section-title">Тема</div>
        <div className="theme-grid">
          {THEMES.slice(9, 13).map((theme, i) => (
            <div key={theme.id} className={`theme-card ${i === 1 ? 'active' : ''}`}>
              <div className="theme-preview">
                <div className="theme-bar" style={{ background: theme.colors.bgSecondary }} />
                <div className="theme-body">
                  <div className="theme-sidebar" style={{ background: theme.colors.bgTertiary }} />
                  <div className="theme-content" style={{ background: theme.colors.bgPrimary }} />
                </div>
              </div>
              <div className="theme-name">{theme.name}</div>
            </div>
          ))}
        </div>
        <div className="settings-row">
          <div className="settings-row-info"><HardDrive size={16} /><div><div className="settings-row-label">Миниатюры</div><div className="settings-row-desc">Показывать картинки</div></div></div>
          <div className="toggle-switch on"><div className="toggle-knob" /></div>
        </div>
        <div className="settings-row">
          <div className="settings-row-info"><HardDrive size={16} /><div className="settings-row-label">Скрытые файлы</div></div>
          <div className="toggle-switch"><div className="toggle-knob" /></div>
        </div>
      </div>
    </div>
  );
}

export function StylesheetSample({ theme }: { theme: string }) {
  return (
    <section>
      <h2>Stylesheet</h2>
      <div className="app" style={{ height: 420, border: '1px solid var(--border-color)' }}>
        <TabStrip />
        <Bars />
        <div className="app-body">
          <div className="sidebar" style={{ width: 180 }}>
            <div className="sidebar-section">
              <div className="sidebar-section-title">Быстрый доступ</div>
              <div className="sidebar-item active"><HardDrive size={16} /><span>Загрузки</span></div>
              <div className="sidebar-item"><HardDrive size={16} /><span>Документы</span></div>
            </div>
          </div>
          <div className="main-content">
            <FileList theme={theme} />
            <div className="status-bar">
              <span>5 элементов</span>
              <span className="status-bar-center">1 выбран</span>
              <div className="status-progress">
                <span className="status-progress-label">Копирование…</span>
                <div className="status-progress-track"><div className="status-progress-fill" style={{ width: '40%' }} /></div>
              </div>
            </div>
          </div>
        </div>
      </div>
      <Floating />
    </section>
  );
}
