import { motion } from 'framer-motion';
import { CheckCircle, Home, Loader2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { ALL_DONE_DELAY_MS, COMPLETE_DELAY_MS, FIRST_FRAME_LIMIT_MS, FOOTER_TEXT, steps, TICK_MS } from './SplashScreen.data';

interface SplashScreenProps {
  onComplete: () => void;
}

// A fixed timeline: it never waits for native work, so a slow or failing
// back end cannot hold the splash window open. The layout is compact so
// that the whole card fits the 500 x 350 splash window.
export default function SplashScreen({ onComplete }: SplashScreenProps) {
  const [currentStep, setCurrentStep] = useState(0);
  const [progress, setProgress] = useState(0);
  const [completed, setCompleted] = useState<Set<string>>(() => new Set());
  // Read through a ref so a new handler from a re-render neither restarts
  // the timeline nor calls twice.
  const onCompleteRef = useRef(onComplete);
  onCompleteRef.current = onComplete;

  useEffect(() => {
    let value = 0;
    let step = 0;
    let timer: ReturnType<typeof setInterval> | undefined;
    let frame = 0;
    const pending: ReturnType<typeof setTimeout>[] = [];
    const tick = () => {
      value = Math.min(100, value + 10);
      setProgress(value);
      if (value < 100 && value % 20 === 0 && step < steps.length - 1) {
        const doneId = steps[step].id;
        setCompleted((prev) => new Set(prev).add(doneId));
        step += 1;
        setCurrentStep(step);
      }
      if (value >= 100) {
        clearInterval(timer);
        pending.push(
          setTimeout(() => {
            setCompleted(new Set(steps.map((s) => s.id)));
            pending.push(setTimeout(() => onCompleteRef.current(), COMPLETE_DELAY_MS));
          }, ALL_DONE_DELAY_MS),
        );
      }
    };
    const start = () => {
      if (timer !== undefined) return;
      cancelAnimationFrame(frame);
      pending.forEach(clearTimeout);
      timer = setInterval(tick, TICK_MS);
    };
    // The timeline counts from the first frame on screen, not from mount: a
    // busy machine can take a while to draw it, and steps that pass unseen
    // are lost to the user. The second frame callback runs once the first
    // frame has been drawn. A page that is never drawn (a hidden tab) still
    // starts, later.
    frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(start);
    });
    pending.push(setTimeout(start, FIRST_FRAME_LIMIT_MS));
    return () => {
      cancelAnimationFrame(frame);
      clearInterval(timer);
      pending.forEach(clearTimeout);
    };
  }, []);

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-kesta-bg">
      <div className="kesta-panel w-full max-w-[28rem] px-6 py-4 shadow-2xl">
        <header className="mb-3 flex items-center justify-center gap-3">
          <motion.div
            className="relative flex h-12 w-12 shrink-0 items-center justify-center rounded-xl kesta-accent-gradient-bg"
            initial={{ scale: 0, rotate: -180 }}
            animate={{ scale: 1, rotate: 0 }}
            transition={{ duration: 0.6, ease: [0.34, 1.56, 0.64, 1] }}
          >
            <div className="absolute inset-0 rounded-xl kesta-accent-gradient-bg opacity-50 blur-md" aria-hidden />
            <Home className="relative h-6 w-6 text-white" />
          </motion.div>
          <div>
            <h1 className="text-display-sm font-bold">Quillbright</h1>
            <p className="text-body-xs text-kesta-text-muted">Premium Windows Optimisation</p>
          </div>
        </header>

        <ul className="space-y-1" aria-label="Start-up steps">
          {steps.map((s, index) => {
            const isDone = completed.has(s.id);
            const isCurrent = index === currentStep && !isDone;
            const Icon = s.icon;
            return (
              <motion.li
                key={s.id}
                data-state={isDone ? 'done' : isCurrent ? 'current' : 'waiting'}
                className="flex items-center gap-3 rounded-lg px-3 py-1 transition-colors duration-300"
                style={{ backgroundColor: isDone ? 'rgba(230, 57, 70, 0.1)' : 'transparent' }}
                initial={{ opacity: 0, x: -20 }}
                animate={{ opacity: 1, x: 0 }}
                transition={{ duration: 0.2 }}
              >
                <motion.span
                  className={`flex h-6 w-6 shrink-0 items-center justify-center rounded-lg ${
                    isDone ? 'bg-kesta-accent' : 'border bg-kesta-panel'
                  }`}
                  initial={{ scale: 0 }}
                  animate={{ scale: 1 }}
                  transition={{ type: 'spring', stiffness: 200, damping: 15, delay: 0.1 * index }}
                >
                  {isDone ? (
                    <CheckCircle className="h-3.5 w-3.5 text-white" />
                  ) : (
                    <Icon className={`h-3.5 w-3.5 ${isCurrent ? 'text-kesta-accent' : 'text-kesta-text-muted'}`} />
                  )}
                </motion.span>
                <span
                  className={`flex-1 text-body-sm ${
                    isDone ? 'text-kesta-text' : isCurrent ? 'text-kesta-accent' : 'text-kesta-text-muted'
                  }`}
                >
                  {s.label}
                </span>
                {isCurrent && <Loader2 className="h-4 w-4 animate-spin text-kesta-accent" aria-hidden />}
              </motion.li>
            );
          })}
        </ul>

        <div className="mt-3">
          <div className="kesta-progress">
            <div className="kesta-progress-bar" style={{ width: `${progress}%` }} />
          </div>
          <p className="mt-1 text-center text-xs text-kesta-text-dim" data-testid="splash-progress">
            {progress}%
          </p>
        </div>

        <motion.p
          className="mt-2 text-center text-xs text-kesta-text-dim"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          transition={{ delay: 1.5, duration: 0.5 }}
        >
          {FOOTER_TEXT}
        </motion.p>
      </div>
    </div>
  );
}
