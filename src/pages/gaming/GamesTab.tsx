import clsx from 'clsx';
import { Package, RefreshCw } from 'lucide-react';
import EmptyState from '../../components/ui/EmptyState';
import { NO_GAMES_LIMIT, NO_GAMES_TEXT } from '../GamingOptimisation.data';
import type { InstalledGame } from './installedGames';

export default function GamesTab({ games, scanning, onScan }: { games: InstalledGame[]; scanning: boolean; onScan: () => void }) {
  const scanButton = (
    <button type="button" className="kesta-btn-primary" onClick={onScan} disabled={scanning}>
      <RefreshCw className={clsx('h-4 w-4', scanning && 'animate-spin')} aria-hidden />
      {scanning ? 'Scanning...' : 'Scan Again'}
    </button>
  );
  if (games.length === 0) {
    return (
      <div className="kesta-card">
        <EmptyState
          icon={Package}
          title="No Games Detected"
          description={
            <>
              {NO_GAMES_TEXT}
              <span className="mt-2 block text-kesta-text-dim">{NO_GAMES_LIMIT}</span>
            </>
          }
          action={scanButton}
        />
      </div>
    );
  }
  return (
    <div className="kesta-card space-y-2">
      {games.map((game) => (
        <div key={`${game.launcher}:${game.name}`} className="flex items-center justify-between rounded-xl border p-3">
          <span>{game.name}</span>
          <span className="kesta-badge-info">{game.launcher}</span>
        </div>
      ))}
      {scanButton}
    </div>
  );
}
