import { drawingCrashMessage, rejectionMessage, scriptErrorMessage } from './errorLog';

describe('error log texts', () => {
  it('writes a script error with its stack and place', () => {
    const error = new Error('boom');
    error.stack = 'Error: boom\n    at f (app.js:1:2)';
    expect(scriptErrorMessage({ message: 'Uncaught Error: boom', error, filename: 'app.js', lineno: 7 })).toBe(
      'boom\nError: boom\n    at f (app.js:1:2) [app.js:7]',
    );
    expect(scriptErrorMessage({ message: 'Script error.', error: null, filename: '', lineno: 0 })).toBe('Script error.\n [:0]');
  });

  it.each([
    [Object.assign(new Error('x'), { stack: 'Error: x\n at y' }), 'Unhandled rejection: Error: x\n at y'],
    ['Cannot read', 'Unhandled rejection: Cannot read'],
    [undefined, 'Unhandled rejection: undefined'],
  ])('writes a rejection with %j', (reason, text) => {
    expect(rejectionMessage(reason)).toBe(text);
  });

  it('writes a drawing crash with both stacks', () => {
    const error = Object.assign(new Error('bad'), { stack: 'S' });
    expect(drawingCrashMessage(error, '\n    at FileRow')).toBe('Render crash: bad\nS\n\n    at FileRow');
    expect(drawingCrashMessage('text', undefined)).toBe('Render crash: text\n\n');
  });
});
