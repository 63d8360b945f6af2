import { useAppStore } from '../../store';
import { OnboardingDialog } from './OnboardingDialog';

/** Shows the welcome dialog once the window has started and until the user has been through it. */
export function OnboardingHost() {
  const show = useAppStore((state) => state.initialized && !state.onboardingDone);
  if (!show) return null;
  return <OnboardingDialog onClose={() => useAppStore.getState().completeOnboarding()} />;
}
