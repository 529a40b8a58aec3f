import { createRoot } from 'react-dom/client';
import { BrowserRouter } from 'react-router-dom';
import App from './App';
import { followAppearance } from './components/layout/appearance';
import NoticeToasts from './components/layout/NoticeToasts';
import { notify } from './components/kit/notify';
import { reportUnseenRuns } from './features/tweaks/unseenRuns';
import { reportFailedDownloads } from './lib/download';
import { useAppStore } from './store/appStore';
import { QuillbrightProvider } from './store/QuillbrightContext';
import './index.css';

followAppearance(useAppStore);
reportFailedDownloads(window, (title, message) => notify('error', title, message));
reportUnseenRuns(window, notify);

createRoot(document.getElementById('root')!).render(
  <BrowserRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
    <QuillbrightProvider>
      <App />
      <NoticeToasts />
    </QuillbrightProvider>
  </BrowserRouter>,
);
