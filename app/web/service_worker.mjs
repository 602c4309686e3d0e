// The site's worker's entry. The build bundles it with the release's name and the digests of the
// files it caches, as the import quillmoor:site.
import { DIGESTS, RELEASE } from 'quillmoor:site';
import { wireWorker } from './worker_events.mjs';

wireWorker(self, RELEASE, DIGESTS);
