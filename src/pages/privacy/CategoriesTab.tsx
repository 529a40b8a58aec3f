import { motion } from 'framer-motion';
import {
  AlertTriangle,
  Camera,
  Database,
  EyeOff,
  History,
  MapPin,
  Mic,
  Pencil,
  User,
  type LucideIcon,
} from 'lucide-react';
import { PRIVACY_CATEGORIES, type CategoryIcon, type PrivacySetting } from '../Privacy.data';
import type { SettingRow } from './parts';

export default function CategoriesTab({ searched, row }: { searched: PrivacySetting[]; row: SettingRow }) {
  return (
    <div className="space-y-4">
      {searched.length === 0 && <p className="text-body-sm text-kesta-text-muted">No settings match the search.</p>}
      {PRIVACY_CATEGORIES.filter((c) => c.settings.some((id) => searched.some((s) => s.id === id))).map((c, index) => {
        const Icon = CATEGORY_ICONS[c.icon];
        return (
          <motion.section
            key={c.id}
            className="kesta-card space-y-3"
            aria-label={c.name}
            initial={{ opacity: 0, y: 6 }}
            animate={{ opacity: 1, y: 0 }}
            transition={{ delay: index * 0.1 }}
          >
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-kesta-accent/10">
                <Icon className="h-5 w-5 text-kesta-accent" aria-hidden />
              </span>
              <div>
                <h2 className="font-semibold">{c.name}</h2>
                <p className="text-body-sm text-kesta-text-muted">{c.description}</p>
              </div>
            </div>
            <ul className="space-y-2">
              {searched.filter((s) => c.settings.includes(s.id)).map((s) => row(s))}
            </ul>
          </motion.section>
        );
      })}
    </div>
  );
}

const CATEGORY_ICONS: Record<CategoryIcon, LucideIcon> = { Database, EyeOff, MapPin, Camera, Mic, User, AlertTriangle, Pencil, History };
