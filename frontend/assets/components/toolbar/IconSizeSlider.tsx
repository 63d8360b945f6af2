import { useAppStore } from '../../store';

/** The icon size range of the view menu and the settings page; moving it sets the size for the window. */
export function IconSizeSlider({ iconSize }: { iconSize: number }) {
  return (
    <input
      type="range"
      className="view-slider wide"
      min={16}
      max={128}
      step={1}
      value={iconSize}
      onChange={(event) => useAppStore.getState().setIconSize(Number.parseInt(event.target.value, 10))}
    />
  );
}
