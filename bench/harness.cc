/*
 * Times the figures and reports their results. UseClock sets one file-level clock choice that
 * ClockSeconds reads, so it should be set before any sample is taken. Summarize folds a figure's
 * samples into medians. PrintTable renders the results as a readable table and PrintJson as one
 * JSON line, while Note writes progress to standard error.
 */
#include "bench/harness.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace bench {

namespace {

clockid_t clock_id = CLOCK_MONOTONIC;

}  // namespace

// The processor clock counts CPU time of the whole process, so time spent blocked is not counted.
void UseClock(Clock clock) { clock_id = clock == Clock::kCpu ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC; }

double ClockSeconds() {
  timespec now{};
  clock_gettime(clock_id, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes the values by copy so sorting leaves the caller's order alone; e.g. {3, 1, 2} gives 2 and
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

namespace {

// Figure names are plain identifiers and sizes plain words, but quote properly anyway.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  char text[32];
  // Four significant digits: 1.23456 prints 1.235 and 12345.6 prints 1.235e+04.
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string Bytes(double bytes) {
  char text[32];
  // E.g. 1,500,000 bytes print 1.5 MB and 2,500 bytes print 2.5 kB.
  if (bytes >= 1e6) {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
  }
  return text;
}

std::string Duration(double seconds) {
  char text[32];
  if (seconds >= 1.0) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

}  // namespace

Result Summarize(const Figure& figure, const std::vector<Sample>& samples) {
  Result result;
  result.figure = &figure;
  std::vector<double> ratios;
  std::vector<double> measured;
  std::vector<double> against;
  for (const Sample& sample : samples) {
    // A side too quick for the clock would divide by zero; the floor of a
    // figure is always long enough for that not to happen.
    ratios.push_back(sample.against > 0.0 ? sample.measured / sample.against : 0.0);
    measured.push_back(sample.measured);
    against.push_back(sample.against);
  }
  // The ratio is the median of the per-sample ratios, not the ratio of the medians. Samples (1,
  // 1), (4, 1) and (6, 3) give ratios 1, 4 and 2, so a median of 2, while the medians alone would
  // give 4 / 1.
  result.ratio = Median(ratios);
  // For a figure in bytes these fields hold byte counts, which PrintTable formats by the figure's
  // unit.
  result.measured_seconds = Median(measured);
  result.against_seconds = Median(against);
  return result;
}

Result NotMeasuredResult(const Figure& figure, const std::string& why) {
  Result result;
  result.figure = &figure;
  result.measured = false;
  result.why = why;
  return result;
}

void PrintTable(const RunSettings& settings, const std::vector<Result>& results) {
  std::printf("size %s: tables of %ld and %ld rows, %d repetitions, median ratios, %s time\n\n", settings.size.c_str(),
              settings.large_rows, settings.small_rows, settings.repeat,
              settings.clock == Clock::kCpu ? "processor" : "wall-clock");
  std::printf("%-34s %8s %8s  %-6s  %s\n", "figure", "ratio", "target", "", "medians");
  for (const Result& result : results) {
    const Figure& figure = *result.figure;
    if (!result.measured) {
      std::printf("%-34s %8s %8.2f  %-6s  %s\n", figure.name.c_str(), "-", figure.target, "n/m", result.why.c_str());
      continue;
    }
    // Both formatters share one signature, so one pointer picks the formatter for both medians by
    // the figure's unit.
    const auto amount = figure.unit == Unit::kBytes ? Bytes : Duration;
    std::printf("%-34s %8.2f %8.2f  %-6s  %s %s, %s %s\n", figure.name.c_str(), result.ratio, figure.target,
                result.Ok() ? "ok" : "MISS", figure.measured_label.c_str(), amount(result.measured_seconds).c_str(),
                figure.against_label.c_str(), amount(result.against_seconds).c_str());
  }
  std::fflush(stdout);
}

void PrintJson(const RunSettings& settings, const std::vector<Result>& results) {
  std::string figures;
  std::string targets;
  for (const Result& result : results) {
    // One comma serves both lists because they grow together. An unmeasured figure is null among
    // the ratios but keeps its target.
    const char* comma = figures.empty() ? "" : ", ";
    figures.append(comma).append(JsonString(result.figure->name)).append(": ");
    figures += result.measured ? JsonNumber(result.ratio) : "null";
    targets.append(comma).append(JsonString(result.figure->name)).append(": ");
    targets += JsonNumber(result.figure->target);
  }
  std::printf("{\"size\": %s, \"figures\": {%s}, \"targets\": {%s}}\n", JsonString(settings.size).c_str(),
              figures.c_str(), targets.c_str());
  std::fflush(stdout);
}

// std::endl flushes, so each note is written at once.
void Note(const std::string& line) { std::cerr << "tfbench: " << line << std::endl; }

}  // namespace bench
