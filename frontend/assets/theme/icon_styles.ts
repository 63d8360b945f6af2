// The icon styles the user can choose from; what each draws lives with the file icons.

export type IconStyleId = 'default' | 'monochrome' | 'windows' | 'minimal' | 'vivid' | 'themed';

export interface IconStyleDefinition {
  id: IconStyleId;
  name: string;
  description: string;
}

export const ICON_STYLES: readonly IconStyleDefinition[] = [
  { id: 'default', name: 'Tovimark', description: 'Цветные иконки по типу файла' },
  { id: 'monochrome', name: 'Монохром', description: 'Одноцветные контурные иконки' },
  { id: 'windows', name: 'Windows Classic', description: 'Стиль проводника Windows' },
  { id: 'minimal', name: 'Минимал', description: 'Простые геометрические формы' },
  { id: 'vivid', name: 'Яркие', description: 'Насыщенные градиентные иконки' },
  { id: 'themed', name: 'По теме', description: 'Иконки меняются под активную тему' },
];

export const DEFAULT_ICON_STYLE: IconStyleId = 'default';

/** The style to draw for a stored value: anything that is not one of the six draws as "default". */
export function resolveIconStyle(stored: string): IconStyleId {
  return ICON_STYLES.some((style) => style.id === stored) ? (stored as IconStyleId) : DEFAULT_ICON_STYLE;
}
