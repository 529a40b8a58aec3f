import { motion } from 'framer-motion';
import { Settings } from 'lucide-react';
import { GAMING_PROFILES, type GamingProfile } from '../GamingOptimisation.data';

export default function ProfilesTab({
  read,
  isBusy,
  onApply,
}: {
  read: boolean;
  isBusy: (id: string) => boolean;
  onApply: (profile: GamingProfile) => void;
}) {
  return (
    <div className="kesta-grid-3">
      {GAMING_PROFILES.map((profile, i) => (
        <motion.div
          key={profile.name}
          className="kesta-card flex flex-col gap-3"
          initial={{ opacity: 0, y: 10 }}
          animate={{ opacity: 1, y: 0 }}
          transition={{ delay: i * 0.1 }}
          data-testid="gaming-profile"
        >
          <span className="flex h-14 w-14 items-center justify-center rounded-xl bg-kesta-accent/10">
            <profile.icon className="h-7 w-7 text-kesta-accent" aria-hidden />
          </span>
          <h2 className="text-heading-md font-semibold">{profile.name}</h2>
          <p className="flex-1 text-body-sm text-kesta-text-muted">{profile.description}</p>
          <button
            type="button"
            className="kesta-btn-secondary w-full"
            onClick={() => onApply(profile)}
            disabled={!read || isBusy(`profile:${profile.name}`)}
            aria-busy={isBusy(`profile:${profile.name}`) || undefined}
            aria-label={`Apply Profile ${profile.name}`}
          >
            <Settings className="h-4 w-4" aria-hidden />
            Apply Profile
          </button>
        </motion.div>
      ))}
    </div>
  );
}
