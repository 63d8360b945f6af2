import { createRoot } from 'react-dom/client';
import { App } from './components/App';
import { CrashScreen } from './components/CrashScreen';
import './styles/index.css';

createRoot(document.getElementById('root')!).render(
  <CrashScreen>
    <App />
  </CrashScreen>,
);
