export interface InstalledGame {
  name: string;
  launcher: string;
}

// No launcher library is read yet; these stand where that reading will go.
async function detectSteamGames(): Promise<InstalledGame[]> {
  return [];
}

async function detectEpicGames(): Promise<InstalledGame[]> {
  return [];
}

// Every launcher's games; one launcher that cannot be read leaves the others.
export async function readInstalledGames(): Promise<InstalledGame[]> {
  const found: InstalledGame[] = [];
  for (const detect of [detectSteamGames, detectEpicGames]) {
    try {
      found.push(...(await detect()));
    } catch {
      // One launcher that cannot be read must not hide the others.
    }
  }
  return found;
}
