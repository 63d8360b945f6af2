import { createRoot } from 'react-dom/client';
import '../styles/index.css';
import { Gallery } from './Gallery';

createRoot(document.getElementById('root')!).render(<Gallery />);
