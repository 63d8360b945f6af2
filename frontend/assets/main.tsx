import { createRoot } from 'react-dom/client';
import { AppFrame } from './app/AppFrame';
import './app/frame.css';

createRoot(document.getElementById('root')!).render(<AppFrame />);
