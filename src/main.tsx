import { createRoot } from 'react-dom/client';
import { Toaster } from 'react-hot-toast';
import { BrowserRouter } from 'react-router-dom';
import App from './App';
import { QuillbrightProvider } from './store/QuillbrightContext';
import './index.css';

// Mounted but never fed: page notices go to the store's own list.
const toastOptions = {
  duration: 4000,
  style: {
    background: '#141414',
    color: '#F5F5F5',
    border: '1px solid #2A2A2A',
    borderRadius: '0.75rem',
    padding: '1rem',
    boxShadow: '0 20px 25px -5px rgba(0, 0, 0, 0.4), 0 8px 10px -6px rgba(0, 0, 0, 0.3)',
  },
  success: { iconTheme: { primary: '#2ECC71', secondary: '#F5F5F5' } },
  error: { iconTheme: { primary: '#E74C3C', secondary: '#F5F5F5' } },
};

createRoot(document.getElementById('root')!).render(
  <BrowserRouter future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
    <QuillbrightProvider>
      <App />
      <Toaster position="bottom-right" toastOptions={toastOptions} />
    </QuillbrightProvider>
  </BrowserRouter>,
);
