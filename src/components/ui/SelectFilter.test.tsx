// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import SelectFilter from './SelectFilter';

afterEach(cleanup);

describe('SelectFilter', () => {
  it.each([
    ['with an "all" entry', 'All Categories', ['all', 'cpu', 'input']],
    ['without one', undefined, ['cpu', 'input']],
  ])('offers the options in order %s and reports the chosen value', (_name, allLabel, values) => {
    const onChange = vi.fn();
    render(
      <SelectFilter
        value={values[0]}
        onChange={onChange}
        options={[
          { value: 'cpu', label: 'CPU / Scheduler' },
          { value: 'input', label: 'Input / Latency' },
        ]}
        label="Category"
        allLabel={allLabel}
      />,
    );
    const select = screen.getByRole('combobox', { name: 'Category' });
    expect(Array.from(select.querySelectorAll('option')).map((o) => o.value)).toEqual(values);
    fireEvent.change(select, { target: { value: 'input' } });
    expect(onChange).toHaveBeenCalledWith('input');
  });
});
