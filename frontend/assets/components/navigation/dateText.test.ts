import { isCalendarDate, monthWeeks, typedDate, weekdayNames } from './dateText';

describe('a typed date', () => {
  it.each([
    ['2', '2'],
    ['2020', '2020'],
    ['2020-', '2020-'],
    ['20201', '2020-1'],
    ['202012', '2020-12'],
    ['2020-12-', '2020-12-'],
    ['20201217', '2020-12-17'],
    ['2020-12-17', '2020-12-17'],
    ['2020/12/17', '2020-12-17'],
    ['2020-12-179', '2020-12-17'],
    ['ab', ''],
  ])('%j is held as %j', (typed, held) => expect(typedDate(typed)).toBe(held));

  it.each([
    ['2020-12-17', true],
    ['2024-02-29', true],
    ['2023-02-29', false],
    ['2024-13-01', false],
    ['2024-00-10', false],
    ['2024-1-10', false],
    ['', false],
  ])('%j is a calendar date: %s', (text, whole) => expect(isCalendarDate(text)).toBe(whole));
});

describe('the names above the calendar\'s columns', () => {
  it.each([
    ['en', ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']],
    ['de', ['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So']],
    ['ru', ['пн', 'вт', 'ср', 'чт', 'пт', 'сб', 'вс']],
  ])('in %s start on Monday, as the weeks do', (language, names) => expect(weekdayNames(language)).toEqual(names));
});

describe('a month as the calendar shows it', () => {
  it('starts on Monday and fills its last week', () => {
    // December 2026 begins on a Tuesday and ends on a Thursday.
    const weeks = monthWeeks(2026, 12);
    expect(weeks[0]).toEqual([null, 1, 2, 3, 4, 5, 6]);
    expect(weeks.at(-1)).toEqual([28, 29, 30, 31, null, null, null]);
    expect(weeks.flat().filter((day) => day !== null)).toHaveLength(31);
  });
});
