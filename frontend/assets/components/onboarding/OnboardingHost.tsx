import { useAppStore } from '../../store';
import { selectOnboardingDue } from '../../store/configSlice';
import { deferredView } from '../shared/deferredView';

const OnboardingDialog = deferredView(() => import('./OnboardingDialog').then((module) => module.OnboardingDialog), selectOnboardingDue);

/** Shows the welcome dialog once the window has started and until the user has been through it. */
export function OnboardingHost() {
  const show = useAppStore(selectOnboardingDue);
  if (!show) return null;
  return <OnboardingDialog onClose={() => useAppStore.getState().completeOnboarding()} />;
}
