import { MotionConfig } from 'framer-motion';
import { Suspense, useEffect } from 'react';
import { Navigate, Route, Routes } from 'react-router-dom';
import ErrorBoundary from './components/ErrorBoundary';
import QuestionHost from './components/kit/QuestionHost';
import MainLayout from './components/layout/MainLayout';
import { notify } from './components/kit/notify';
import { reportUnfinishedRuns } from './features/tweaks/unfinishedRuns';
import SplashScreen from './components/SplashScreen';
import LoadingFallback from './components/ui/LoadingFallback';
import { handleSplashComplete } from './store/splash';
import { pageRoutes } from './routes';
import { useAppStore } from './store/appStore';

const onSplashComplete = () => void handleSplashComplete();

export default function App() {
  const showSplash = useAppStore((s) => s.showSplash);
  const animations = useAppStore((s) => s.animations);
  // With animations off, every motion component jumps to its end state, as
  // it does when the system asks for reduced motion.
  return (
    <MotionConfig reducedMotion={animations ? 'user' : 'always'}>
      {showSplash ? <SplashScreen onComplete={onSplashComplete} /> : <PageRoutes />}
      {/* Beside the routes rather than inside one layout, so whatever the
          window shows can ask. */}
      <QuestionHost />
    </MotionConfig>
  );
}

function PageRoutes() {
  return (
    <ErrorBoundary>
      <Suspense fallback={<LoadingFallback />}>
        <Routes>
          <Route path="/splash" element={<SplashScreen onComplete={onSplashComplete} />} />
          <Route path="/" element={<Navigate to="/dashboard" replace />} />
          <Route element={<AppShell />}>
            {pageRoutes.map(({ path, Component }) => (
              <Route key={path} path={path} element={<Component />} />
            ))}
          </Route>
          <Route path="*" element={<Navigate to="/dashboard" replace />} />
        </Routes>
      </Suspense>
    </ErrorBoundary>
  );
}

// The frame of every page but the splash. A run whose page went away
// mid-run is told by the page shown next, whichever it is; the splash page,
// which shows no notices, leaves it to that page.
function AppShell() {
  useEffect(() => reportUnfinishedRuns(window, notify), []);
  return <MainLayout />;
}
