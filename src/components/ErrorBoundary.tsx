import { AlertTriangle } from 'lucide-react';
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { handleSplashComplete, isSplashWindow } from '../store/splash';

// Text for whatever a render threw. A thrown value can be anything, even
// an object whose conversion to text throws again, so every step is guarded.
export function describeThrown(value: unknown): string {
  try {
    if (value instanceof Error) return String(value.message || value.name || 'Error');
  } catch {
    // a message getter that throws: fall through
  }
  try {
    if (typeof value === 'string') return value;
    const text = String(value);
    if (text !== '[object Object]') return text;
  } catch {
    // no usable conversion: fall through
  }
  try {
    const json = JSON.stringify(value);
    if (typeof json === 'string') return json;
  } catch {
    // circular or hostile: fall through
  }
  try {
    return Object.prototype.toString.call(value);
  } catch {
    return 'An unreadable value was thrown';
  }
}

interface State {
  message: string | null;
}

// Any render error in a page, the layout or the splash replaces the whole
// window's content. In the splash window the screen does not offer the
// dashboard (the always-on-top splash would then stay over "main"); it
// hands over at once instead.
export default class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { message: null };
  private handedOver = false;

  static getDerivedStateFromError(error: unknown): State {
    return { message: describeThrown(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Render crash caught by ErrorBoundary:', error, info.componentStack);
    if (isSplashWindow() && !this.handedOver) {
      this.handedOver = true;
      void handleSplashComplete();
    }
  }

  private backToDashboard = () => {
    this.setState({ message: null });
    window.location.assign('/dashboard');
  };

  render() {
    if (this.state.message === null) return this.props.children;
    const splash = isSplashWindow();
    return (
      <div className="flex min-h-screen items-center justify-center bg-kesta-bg p-6" role="alert">
        <div className="kesta-panel w-full max-w-md rounded-2xl p-6 text-center">
          <div className="mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-kesta-error/10">
            <AlertTriangle className="h-7 w-7 text-kesta-error" />
          </div>
          <h1 className="mb-2 text-heading-md font-bold">Something went wrong</h1>
          <p className="mb-3 text-body-sm text-kesta-text-muted">
            This page hit an unexpected error. Your system has not been changed.
          </p>
          <p className="mb-5 break-words font-mono text-xs text-kesta-text-dim" data-testid="error-message">
            {this.state.message}
          </p>
          <div className="flex justify-center gap-3">
            {!splash && (
              <button type="button" className="kesta-btn-primary" onClick={this.backToDashboard}>
                Back to Dashboard
              </button>
            )}
            <button type="button" className="kesta-btn-ghost" onClick={() => window.location.reload()}>
              Reload Page
            </button>
          </div>
        </div>
      </div>
    );
  }
}
