import { motion } from 'framer-motion';
import { Zap } from 'lucide-react';
import { HIGH_PERFORMANCE_GUID, POWER_SAVER_GUID, powerProfiles, ULTIMATE_GUID } from '../../features/power/power.data';

const schemeNames: Record<string, string> = {
  [ULTIMATE_GUID]: 'Ultimate Performance',
  [HIGH_PERFORMANCE_GUID]: 'High Performance',
  [POWER_SAVER_GUID]: 'Power Saver',
};
import { profileTarget } from '../../features/power/powerPlans';
import type { PowerPlansState } from '../../features/power/usePowerPlans';

// A profile switches to its Windows scheme, the one part of its list a
// command can carry out; the rest is shown for reference.
export default function ProfilesTab({ power }: { power: PowerPlansState }) {
  return (
    <div className="kesta-grid-2">
      {powerProfiles.map((profile, i) => {
        const Icon = profile.icon;
        const target = profileTarget(profile, power.plans);
        const busy = target.kind !== 'missing' && power.isActivating(target.plan.guid);
        const usable = target.kind === 'ready' && !busy && !power.loading;
        const note =
          target.kind === 'missing'
            ? power.loading
              ? 'Reading the power plans…'
              : `This PC does not list the ${schemeNames[profile.planGuid] ?? profile.planGuid} plan.`
            : target.kind === 'active'
              ? `The ${target.plan.name} plan is active.`
              : `Switches to the ${target.plan.name} plan; the other settings are listed for reference.`;
        return (
          <motion.div
            key={profile.id}
            className="kesta-card flex flex-col"
            initial={{ opacity: 0, y: 8 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: i * 0.1 }}
            data-testid={`profile-${profile.id}`}
          >
            <div className="flex items-start gap-4">
              <span className="flex h-14 w-14 shrink-0 items-center justify-center rounded-xl bg-kesta-accent/10">
                <Icon className="h-7 w-7 text-kesta-accent" aria-hidden />
              </span>
              <div className="min-w-0">
                <h3 className="text-heading-sm font-semibold">{profile.name}</h3>
                <p className="text-xs text-kesta-text-muted">{profile.tweaks.length} optimizations</p>
              </div>
            </div>
            <p className="mt-3 text-body-sm text-kesta-text-muted">{profile.description}</p>
            <div className="mt-3 flex flex-wrap gap-2">
              {profile.tweaks.slice(0, 3).map((id) => (
                <span key={id} className="kesta-badge-info">
                  {id}
                </span>
              ))}
              {profile.tweaks.length > 3 && <span className="kesta-badge-dim">+{profile.tweaks.length - 3} more</span>}
            </div>
            <div className="mt-auto pt-4">
              <button
                type="button"
                className="kesta-btn-primary w-full"
                disabled={!usable}
                onClick={() => target.kind === 'ready' && void power.activate(target.plan)}
                aria-label={`Apply ${profile.name}`}
              >
                <Zap className="h-4 w-4" aria-hidden />
                {busy ? 'Applying...' : 'Apply Profile'}
              </button>
              <p className="mt-2 text-center text-xs text-kesta-text-dim" data-testid="profile-note">
                {note}
              </p>
            </div>
          </motion.div>
        );
      })}
    </div>
  );
}
