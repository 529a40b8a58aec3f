import clsx from 'clsx';
import { motion } from 'framer-motion';
import { Zap } from 'lucide-react';
import { NOT_AVAILABLE_REASON } from '../../features/tweaks/tweakRules';
import { type OptimizationProfile } from '../Performance.data';

export default function ProfilesTab({
  profiles,
  isAdmin,
  available,
  isBusy,
  onApply,
}: {
  profiles: OptimizationProfile[];
  isAdmin: boolean;
  // How many of a profile's tweaks this version can change; null before the catalogue is read.
  available: (profile: OptimizationProfile) => number | null;
  isBusy: (id: string) => boolean;
  onApply: (profile: OptimizationProfile) => void;
}) {
  return (
    <div className="kesta-grid-2">
      {profiles.map((profile, i) => (
        <ProfileCard
          key={profile.id}
          profile={profile}
          index={i}
          isAdmin={isAdmin}
          available={available(profile)}
          busy={isBusy(profile.id)}
          onApply={() => onApply(profile)}
        />
      ))}
    </div>
  );
}

interface ProfileCardProps {
  profile: OptimizationProfile;
  index: number;
  isAdmin: boolean;
  // How many of its entries the catalogue has; null while it is read.
  available: number | null;
  busy: boolean;
  onApply: () => void;
}

function ProfileCard({ profile, index, isAdmin, available, busy, onApply }: ProfileCardProps) {
  const Icon = profile.icon;
  const unavailable = available === 0;
  return (
    <motion.div
      className={clsx('kesta-card relative flex flex-col gap-3', profile.recommended && 'outline outline-2 outline-kesta-accent/50')}
      initial={{ opacity: 0, y: 10 }}
      animate={{ opacity: 1, y: 0 }}
      transition={{ delay: index * 0.1 }}
      data-testid={`profile-${profile.id}`}
    >
      {profile.recommended && <span className="kesta-badge-accent absolute right-4 top-4">Recommended</span>}
      <div className="flex items-center gap-3">
        <span className="flex h-14 w-14 items-center justify-center rounded-xl bg-kesta-accent/10">
          {Icon ? <Icon className="h-7 w-7 text-kesta-accent" aria-hidden /> : <BatteryOutline className="h-7 w-7 text-kesta-accent" />}
        </span>
        <div>
          <h2 className="text-heading-md font-semibold">{profile.name}</h2>
          <p className="text-body-sm text-kesta-text-muted" data-testid="profile-available">
            {profile.tweakIds.length} optimizations{available !== null && `, ${available} available`}
          </p>
        </div>
      </div>
      <p className="text-body-sm text-kesta-text-muted">{profile.description}</p>
      <div className="flex flex-wrap gap-1">
        {profile.tweakIds.slice(0, 4).map((id) => (
          <span key={id} className="kesta-badge-info">
            {id}
          </span>
        ))}
        {profile.tweakIds.length > 4 && <span className="kesta-badge-dim">+{profile.tweakIds.length - 4} more</span>}
      </div>
      <button
        type="button"
        className="kesta-btn-primary mt-auto w-full"
        disabled={!isAdmin || available === null || unavailable || busy}
        aria-busy={busy || undefined}
        onClick={onApply}
        aria-label={`Apply Profile ${profile.name}`}
      >
        <Zap className="h-4 w-4" aria-hidden />
        {unavailable ? 'Not available' : 'Apply Profile'}
      </button>
      {/* What no version can do is said first: rights would not make it work. */}
      {unavailable && <p className="text-center text-body-xs text-kesta-text-muted">{NOT_AVAILABLE_REASON}</p>}
      {!isAdmin && !unavailable && <p className="text-center text-body-xs text-kesta-text-muted">Requires administrator privileges</p>}
    </motion.div>
  );
}

function BatteryOutline({ className }: { className?: string }) {
  return (
    <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" className={className} aria-hidden>
      <rect x="2" y="7" width="16" height="10" rx="2" />
      <line x1="22" y1="11" x2="22" y2="13" />
    </svg>
  );
}
