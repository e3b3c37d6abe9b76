#!/usr/bin/env python3
"""Draws the dye simulator's natural-leather picture: undyed vegetable-tanned grain.

A 279 x 114 picture in the leather's own tone (near 187, 142, 123) with soft light variation, a fine
pebbled grain, pores and a few creases. The same seed always draws the same picture. Needs only
Python's standard library to draw and ImageMagick's `convert` for the JPEG:

    python3 make_leather_natural.py leather_natural.jpg
"""
import math
import random
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 279, 114
BASE = (187.0, 142.0, 123.0)
SEED = 8131


def value_noise(rng, cell):
    """Smooth noise in -1..1 on a lattice of `cell` pixels, interpolated with smoothstep."""
    cols = WIDTH // cell + 2
    rows = HEIGHT // cell + 2
    grid = [[rng.uniform(-1.0, 1.0) for _ in range(cols)] for _ in range(rows)]

    def at(x, y):
        gx, gy = x / cell, y / cell
        ix, iy = int(gx), int(gy)
        fx, fy = gx - ix, gy - iy
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[iy][ix] * (1 - sx) + grid[iy][ix + 1] * sx
        bottom = grid[iy + 1][ix] * (1 - sx) + grid[iy + 1][ix + 1] * sx
        return top * (1 - sy) + bottom * sy

    return at


def crease_field(rng, count):
    """Darkening per pixel from a few wandering hairline creases."""
    field = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for _ in range(count):
        x, y = rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT)
        angle = rng.uniform(0, math.pi)
        strength = rng.uniform(0.05, 0.11)
        for _ in range(rng.randint(30, 90)):
            angle += rng.uniform(-0.25, 0.25)
            x += math.cos(angle)
            y += math.sin(angle) * 0.6
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    px, py = int(x) + dx, int(y) + dy
                    if 0 <= px < WIDTH and 0 <= py < HEIGHT:
                        fall = 1.0 if dx == 0 and dy == 0 else 0.35
                        field[py][px] = max(field[py][px], strength * fall)
    return field


def draw():
    rng = random.Random(SEED)
    light = value_noise(rng, 60)
    mottle = value_noise(rng, 14)
    grain = value_noise(rng, 3)
    creases = crease_field(rng, 7)
    pores = set()
    for _ in range(WIDTH * HEIGHT // 45):
        pores.add((rng.randrange(WIDTH), rng.randrange(HEIGHT)))

    pixels = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            shade = 1.0 + 0.05 * light(x, y) + 0.025 * mottle(x, y) + 0.03 * grain(x, y)
            shade -= creases[y][x]
            if (x, y) in pores:
                shade -= rng.uniform(0.06, 0.14)
            shade += rng.uniform(-0.012, 0.012)
            # Darker places of vegetable-tanned leather turn a little redder.
            warm = 1.0 - shade
            rgb = (BASE[0] * shade, BASE[1] * (shade - 0.15 * warm), BASE[2] * (shade - 0.2 * warm))
            pixels.extend(max(0, min(255, round(c))) for c in rgb)
    return pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "leather_natural.jpg"
    pixels = draw()
    with tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
        ppm.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        ppm.write(pixels)
        ppm.flush()
        subprocess.run(["convert", ppm.name, "-strip", "-sampling-factor", "4:4:4", "-quality", "92", out], check=True)


if __name__ == "__main__":
    main()
