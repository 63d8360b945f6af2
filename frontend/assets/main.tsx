import { startWindow } from './app/startWindow';
import { markPlatform } from './lib/platform';
import './styles/index.css';

markPlatform();

void startWindow(document.getElementById('root')!);
