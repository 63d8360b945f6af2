// A turn for the page's other work (input, timers, frames) in the middle of a long job. A timer
// gives it, but one set from a timer's turn waits 4 ms once five are nested, which a job of many
// slices would pay at each; a timer set from a message's turn is not nested, so the job posts
// itself a message and sets its timer from there.
const resumes: (() => void)[] = [];
let channel: MessageChannel | null = null;

export function yieldToPage(): Promise<void> {
  if (channel === null) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => setTimeout(resumes.shift() as () => void, 0);
  }
  const port = channel.port2;
  return new Promise((resume) => {
    resumes.push(resume);
    port.postMessage(null);
  });
}
