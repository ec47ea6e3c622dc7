// Renders of any size on the engine's worker threads. The rows are cut
// into runs of rows and each row into pieces; a piece is one
// part of a run_parts call, so whichever thread is free takes the next,
// however unevenly the set is spread over the square. A piece forms the c
// of all its samples, counts them with the engine's two-orbit loop (or
// takes each sample's continuous value, for smooth colouring) and colours
// its own pixels; nothing else is written. The values of a square's grid
// are taken a row to a part, each written only by its own row's part.
// Colour mapping reads the shared header's depth, which is set before the
// workers start and not touched until they have finished.
#include "render.h"

#include "engine/iterate.h"
#include "engine/smooth.h"
#include "engine/workers.h"
#include "state/state.h"

namespace {

// Samples counted together by one piece: enough to keep two orbits going
// to the piece's end, few enough to keep the wait for the last short.
constexpr int PIECE_SAMPLES = 1024;

struct RenderWork {
    const RenderSquare *square;
    int size, samples;
    const uint8_t *map;
    const SmoothColouring *smooth;
    long double spacing;
    uint8_t *rgb;         // rows first_row ... of the render
    int first_row;
    int piece_pixels, pieces_per_row;
    int parts_first_row;  // the row of the run_parts call's part 0
};

// The sample's offset from the pixel's point, in pixels: centred K x K.
long double sample_offset(int k, int samples) {
    return static_cast<long double>(2 * k + 1 - samples) / static_cast<long double>(2 * samples);
}

// The sample's c, products first, sums second, as the picture's points are made.
void sample_point(const RenderWork &w, int i, int j, int a, int b, long double &c_re,
                  long double &c_im) {
    long double x = static_cast<long double>(i), y = static_cast<long double>(j);
    if (w.samples > 1) {
        x += sample_offset(a, w.samples);
        y += sample_offset(b, w.samples);
    }
    c_re = x * w.spacing + w.square->left;
    c_im = w.square->top - y * w.spacing;
}

// A piece's samples, pixel after pixel, K x K each.
struct PieceSamples {
    long double re[PIECE_SAMPLES], im[PIECE_SAMPLES];
    int16_t counts[PIECE_SAMPLES];
    uint8_t rgb[PIECE_SAMPLES][3];
};

// Each sample's colour: by its count as the picture colours it, or
// smoothly. Returns the iterations made.
long colour_samples(const RenderWork &w, PieceSamples &p, int n) {
    long iterations = 0;
    if (w.smooth != nullptr) {
        for (int k = 0; k < n; ++k) {
            const SmoothEscape escape = smooth_escape(p.re[k], p.im[k], w.square->depth);
            smooth_colour(escape.value, *w.smooth, w.map, p.rgb[k]);
            iterations += escape.count;
        }
        return iterations;
    }
    escape_counts(p.re, p.im, p.counts, n, w.square->depth);
    for (int k = 0; k < n; ++k) {
        const uint8_t *entry = w.map + 3 * colour_of(p.counts[k]);
        for (int c = 0; c < 3; ++c)
            p.rgb[k][c] = entry[c];
        iterations += p.counts[k];
    }
    return iterations;
}

// One piece of one row: returns the iterations made.
long render_piece(const void *context, int part) {
    const RenderWork &w = *static_cast<const RenderWork *>(context);
    const int j = w.parts_first_row + part / w.pieces_per_row;
    const int first = part % w.pieces_per_row * w.piece_pixels;
    const int last = first + w.piece_pixels < w.size ? first + w.piece_pixels : w.size;
    const int per_pixel = w.samples * w.samples;
    thread_local PieceSamples p;  // each thread's own; a piece uses the first n
    int n = 0;
    for (int i = first; i < last; ++i)
        for (int a = 0; a < w.samples; ++a)
            for (int b = 0; b < w.samples; ++b, ++n)
                sample_point(w, i, j, a, b, p.re[n], p.im[n]);
    const long iterations = colour_samples(w, p, n);
    for (int i = first, k = 0; i < last; ++i) {
        unsigned sum[3] = {0, 0, 0};
        for (int s = 0; s < per_pixel; ++s, ++k)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.rgb[k][c];
        uint8_t *out = w.rgb + 3L * (static_cast<long>(w.size) * (j - w.first_row) + i);
        const unsigned all = static_cast<unsigned>(per_pixel);
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>((sum[c] + all / 2) / all);
    }
    return iterations;
}

// One row of square_values.
struct ValuesWork {
    RenderWork grid;  // the square and its spacing
    double *values;
};

long row_values(const void *context, int part) {
    const ValuesWork &w = *static_cast<const ValuesWork *>(context);
    const int j = w.grid.parts_first_row + part;
    long iterations = 0;
    for (int i = 0; i < w.grid.size; ++i) {
        long double c_re, c_im;
        sample_point(w.grid, i, j, 0, 0, c_re, c_im);
        const SmoothEscape escape = smooth_escape(c_re, c_im, w.grid.square->depth);
        w.values[static_cast<long>(j) * w.grid.size + i] = escape.value;
        iterations += escape.count;
    }
    return iterations;
}

long double grid_spacing(const RenderSquare &square, int size) {
    return square.span / static_cast<long double>(size > 1 ? size - 1 : 1);
}

}  // namespace

void square_values(const RenderSquare &square, int size, std::vector<double> &values) {
    values.assign(static_cast<size_t>(size) * static_cast<size_t>(size), no_escape);
    ValuesWork work{};
    work.grid.square = &square;
    work.grid.size = size;
    work.grid.samples = 1;
    work.grid.spacing = grid_spacing(square, size);
    work.values = values.data();
    for (int done = 0; done < size; done += RUN_PARTS_MAX) {
        work.grid.parts_first_row = done;
        run_parts(row_values, &work, size - done < RUN_PARTS_MAX ? size - done : RUN_PARTS_MAX);
    }
}

int render_threads(void) { return worker_threads(); }

void render_square(const RenderSquare &square, int size, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb,
                   void (*progress)(long done, long total)) {
    render_band(square, size, 0, size, samples, map, smooth, rgb, progress);
}

void render_band(const RenderSquare &square, int size, int first_row, int rows, int samples,
                 const uint8_t *map, const SmoothColouring *smooth, std::vector<uint8_t> &rgb,
                 void (*progress)(long done, long total)) {
    rgb.assign(3UL * static_cast<unsigned long>(size) * static_cast<unsigned long>(rows), 0);
    picture_header.depth = square.depth;
    RenderWork work;
    work.square = &square;
    work.size = size;
    work.samples = samples;
    work.map = map;
    work.smooth = smooth;
    work.spacing = grid_spacing(square, size);
    work.rgb = rgb.data();
    work.first_row = first_row;
    work.piece_pixels = PIECE_SAMPLES / (samples * samples);
    work.pieces_per_row = (size + work.piece_pixels - 1) / work.piece_pixels;
    const int rows_per_call = RUN_PARTS_MAX / work.pieces_per_row;
    for (int done = 0; done < rows; done += rows_per_call) {
        if (progress != nullptr)
            progress(done, rows);
        work.parts_first_row = first_row + done;
        const int these = done + rows_per_call < rows ? rows_per_call : rows - done;
        run_parts(render_piece, &work, these * work.pieces_per_row);
    }
    if (progress != nullptr)
        progress(rows, rows);
}
