import { useAppStore } from '../../store';
import { selectOnboardingDue } from '../../store/configSlice';
import { OnboardingDialog } from './OnboardingDialog';

/** Shows the welcome dialog once the window has started and until the user has been through it. */
export function OnboardingHost() {
  const show = useAppStore(selectOnboardingDue);
  if (!show) return null;
  return <OnboardingDialog onClose={() => useAppStore.getState().completeOnboarding()} />;
}
