#pragma once
// The schema, one batch of statements per version. Every object is created
// with IF NOT EXISTS and every seed row inserted with INSERT OR IGNORE, so a
// batch that failed half-way can simply run again at the next start.

namespace qb::migrations_sql {

inline constexpr const char* kVersion1 = R"sql(-- Initial schema for Quillbright
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);

CREATE TABLE IF NOT EXISTS system_info_cache (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    component TEXT NOT NULL,
    data TEXT NOT NULL,
    timestamp INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);

CREATE INDEX IF NOT EXISTS idx_system_info_cache_component ON system_info_cache(component);
CREATE INDEX IF NOT EXISTS idx_system_info_cache_timestamp ON system_info_cache(timestamp);
)sql";

inline constexpr const char* kVersion2 = R"sql(-- Tweaks and tweak categories
CREATE TABLE IF NOT EXISTS tweak_categories (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    icon TEXT,
    sort_order INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS tweaks (
    id TEXT PRIMARY KEY,
    category_id TEXT NOT NULL REFERENCES tweak_categories(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT NOT NULL,
    explanation TEXT,
    expected_benefit TEXT,
    risk_rating TEXT NOT NULL CHECK (risk_rating IN ('low', 'medium', 'high', 'critical')),
    compatibility_requirements TEXT,
    registry_path TEXT,
    registry_value_name TEXT,
    registry_type TEXT,
    original_value TEXT,
    current_value TEXT,
    recommended_value TEXT,
    requires_restart BOOLEAN DEFAULT FALSE,
    requires_admin BOOLEAN DEFAULT FALSE,
    verification_command TEXT,
    rollback_command TEXT,
    is_applied BOOLEAN DEFAULT FALSE,
    applied_at INTEGER,
    created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);

CREATE INDEX IF NOT EXISTS idx_tweaks_category ON tweaks(category_id);
CREATE INDEX IF NOT EXISTS idx_tweaks_applied ON tweaks(is_applied);

-- Default tweak categories
INSERT OR IGNORE INTO tweak_categories (id, name, description, icon, sort_order) VALUES
    ('windows_performance', 'Windows Performance', 'Safe background activity, startup optimization, and responsiveness settings', 'cpu', 1),
    ('gaming', 'Gaming Optimisation', 'Game Mode, graphics preferences, and gaming-related Windows settings', 'gamepad-2', 2),
    ('system_responsiveness', 'System Responsiveness', 'Power configuration, interface responsiveness, and background task management', 'zap', 3),
    ('storage', 'Storage Optimisation', 'Temporary file management, Windows cleanup, and storage settings', 'hard-drive', 4),
    ('privacy', 'Privacy', 'User-controlled Windows privacy settings and telemetry configuration', 'shield', 5),
    ('network', 'Network Optimisation', 'DNS, adapter settings, and network performance tweaks', 'wifi', 6),
    ('advanced', 'Advanced Tweaks', 'Experienced user options for Windows configuration', 'sliders-horizontal', 7);
)sql";

inline constexpr const char* kVersion3 = R"sql(-- Optimisation history and restore points
CREATE TABLE IF NOT EXISTS optimisation_history (
    id TEXT PRIMARY KEY,
    tweak_id TEXT REFERENCES tweaks(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    category TEXT NOT NULL,
    previous_value TEXT,
    new_value TEXT,
    timestamp INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    success BOOLEAN NOT NULL,
    error_message TEXT,
    rolled_back BOOLEAN DEFAULT FALSE,
    rolled_back_at INTEGER,
    windows_version TEXT,
    hardware_hash TEXT
);

CREATE INDEX IF NOT EXISTS idx_history_timestamp ON optimisation_history(timestamp);
CREATE INDEX IF NOT EXISTS idx_history_tweak ON optimisation_history(tweak_id);
CREATE INDEX IF NOT EXISTS idx_history_success ON optimisation_history(success);

CREATE TABLE IF NOT EXISTS restore_points (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    tweak_snapshot TEXT NOT NULL,
    system_state TEXT,
    is_system_restore_point BOOLEAN DEFAULT FALSE,
    system_restore_point_sequence INTEGER
);

CREATE INDEX IF NOT EXISTS idx_restore_points_created ON restore_points(created_at);
)sql";

inline constexpr const char* kVersion4 = R"sql(-- Optimisation profiles
CREATE TABLE IF NOT EXISTS optimisation_profiles (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    description TEXT,
    is_default BOOLEAN DEFAULT FALSE,
    is_custom BOOLEAN DEFAULT TRUE,
    tweak_ids TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    created_by TEXT
);

CREATE TABLE IF NOT EXISTS profile_tweaks (
    profile_id TEXT NOT NULL REFERENCES optimisation_profiles(id) ON DELETE CASCADE,
    tweak_id TEXT NOT NULL REFERENCES tweaks(id) ON DELETE CASCADE,
    target_value TEXT NOT NULL,
    PRIMARY KEY (profile_id, tweak_id)
);

-- Default profiles
INSERT OR IGNORE INTO optimisation_profiles (id, name, description, is_default, is_custom, tweak_ids, created_by) VALUES
    ('balanced', 'Balanced', 'Recommended settings for everyday use with good performance and stability', TRUE, FALSE, '[]', 'system'),
    ('gaming', 'Gaming', 'Optimised for gaming performance with minimal background activity', TRUE, FALSE, '[]', 'system'),
    ('performance', 'Performance', 'Maximum performance settings for demanding workloads', TRUE, FALSE, '[]', 'system');
)sql";

inline constexpr const char* kVersion5 = R"sql(-- AI conversation history and settings
CREATE TABLE IF NOT EXISTS ai_conversations (
    id TEXT PRIMARY KEY,
    title TEXT,
    created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    message_count INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS ai_messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL REFERENCES ai_conversations(id) ON DELETE CASCADE,
    role TEXT NOT NULL CHECK (role IN ('user', 'assistant', 'system')),
    content TEXT NOT NULL,
    metadata TEXT,
    timestamp INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);

CREATE INDEX IF NOT EXISTS idx_ai_messages_conversation ON ai_messages(conversation_id);
CREATE INDEX IF NOT EXISTS idx_ai_messages_timestamp ON ai_messages(timestamp);

CREATE TABLE IF NOT EXISTS ai_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);

INSERT OR IGNORE INTO ai_settings (key, value) VALUES
    ('model_path', ''),
    ('context_length', '4096'),
    ('temperature', '0.7'),
    ('max_tokens', '2048'),
    ('gpu_layers', '0'),
    ('threads', '0'),
    ('use_gpu', 'true'),
    ('fallback_enabled', 'true');
)sql";

// History rows name catalogue tweaks, which never have a row in `tweaks`;
// the reference made every history insert fail. The table is rebuilt
// without it, keeping columns, defaults, indexes and rows. Runs inside one
// transaction together with its version update.
inline constexpr const char* kVersion6 = R"sql(-- History without the reference to tweaks
CREATE TABLE optimisation_history_rebuilt (
    id TEXT PRIMARY KEY,
    tweak_id TEXT,
    name TEXT NOT NULL,
    category TEXT NOT NULL,
    previous_value TEXT,
    new_value TEXT,
    timestamp INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    success BOOLEAN NOT NULL,
    error_message TEXT,
    rolled_back BOOLEAN DEFAULT FALSE,
    rolled_back_at INTEGER,
    windows_version TEXT,
    hardware_hash TEXT
);

INSERT INTO optimisation_history_rebuilt
    (id, tweak_id, name, category, previous_value, new_value, timestamp, success,
     error_message, rolled_back, rolled_back_at, windows_version, hardware_hash)
SELECT id, tweak_id, name, category, previous_value, new_value, timestamp, success,
       error_message, rolled_back, rolled_back_at, windows_version, hardware_hash
FROM optimisation_history;

DROP TABLE optimisation_history;
ALTER TABLE optimisation_history_rebuilt RENAME TO optimisation_history;

CREATE INDEX IF NOT EXISTS idx_history_timestamp ON optimisation_history(timestamp);
CREATE INDEX IF NOT EXISTS idx_history_tweak ON optimisation_history(tweak_id);
CREATE INDEX IF NOT EXISTS idx_history_success ON optimisation_history(success);
)sql";

// A change about to be made is written here before the registry is, and
// leaves once its history row is written. A process that ends in between
// leaves it behind, and the next start settles it by reading the registry:
// a value that changed gets its row, under this entry's id; one that did
// not is dropped.
inline constexpr const char* kVersion7 = R"sql(-- Changes about to be made
CREATE TABLE IF NOT EXISTS optimisation_history_pending (
    id TEXT PRIMARY KEY,
    tweak_id TEXT,
    name TEXT NOT NULL,
    category TEXT NOT NULL,
    registry_path TEXT NOT NULL,
    registry_value_name TEXT NOT NULL,
    previous_value TEXT NOT NULL,
    target_value TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('applied', 'rolled_back', 'restored')),
    timestamp INTEGER NOT NULL
);
)sql";

// A rollback undoes one row, which the pages mark as rolled back; the link
// names it. Older rows keep no link (NULL), and their readers match a
// rollback to the row it undid by its values instead.
inline constexpr const char* kVersion8 = R"sql(-- The row a rollback undid
ALTER TABLE optimisation_history ADD COLUMN undoes_id TEXT;
)sql";

// A rollback's pending entry keeps the link too, so that the row written
// when the entry is settled (its process ended, or its row could not be
// written at first) names the row it undid like any other rollback's.
inline constexpr const char* kVersion9 = R"sql(-- The row a pending rollback undoes
ALTER TABLE optimisation_history_pending ADD COLUMN undoes_id TEXT;
)sql";

}  // namespace qb::migrations_sql
