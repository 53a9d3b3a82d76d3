// Times a benchmark case through the JavaScript API, as the native bench
// does: acquire the tracking points, one pass over the cursors to warm up,
// then every cursor timed over `repeats` consecutive snaps (so that a clock
// of coarse resolution, as browsers give, still measures microseconds).
// Runs in Node and in the browser; `now` is the clock in milliseconds.

/** Per-snap times in microseconds: { name, snaps, p50, p99, max }. */
export async function measureCase(createEngine, testCase, now) {
  const engine = await createEngine();
  try {
    for (const p of testCase.points) engine.addPoint(p[0], p[1]);
    for (const line of testCase.polylines) engine.addPolyline(line);
    const { aperture, repeats } = testCase;
    for (const [x, y] of testCase.acquire) {
      engine.snap(x, y, aperture);
      engine.advance(1000);
    }
    for (const [x, y] of testCase.cursors) engine.snap(x, y, aperture);
    const samples = new Float64Array(testCase.cursors.length);
    testCase.cursors.forEach(([x, y], k) => {
      const start = now();
      for (let r = 0; r < repeats; ++r) engine.snap(x, y, aperture);
      samples[k] = ((now() - start) * 1000) / repeats;
    });
    samples.sort();
    const at = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))];
    return { name: testCase.name, snaps: samples.length * repeats, p50: at(0.5), p99: at(0.99), max: at(1) };
  } finally {
    engine.dispose();
  }
}
