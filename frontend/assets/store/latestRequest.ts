// Tells whether an answer belongs to the newest request of its kind, so that answers
// arriving out of order cannot overwrite newer ones.

export class LatestRequest {
  private newest = 0;

  /** Starts a request and returns its ticket. */
  begin(): number {
    this.newest += 1;
    return this.newest;
  }

  /** The ticket of the newest request so far (0 before any). */
  current(): number {
    return this.newest;
  }

  /** Makes every ticket handed out so far stale. */
  invalidate(): void {
    this.newest += 1;
  }

  isCurrent(ticket: number): boolean {
    return ticket === this.newest;
  }
}

/** The request kinds of one store whose answers may come back out of order. */
export interface StoreRequests {
  listing: LatestRequest;
  search: LatestRequest;
}

export function createStoreRequests(): StoreRequests {
  return { listing: new LatestRequest(), search: new LatestRequest() };
}
