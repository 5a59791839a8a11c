// Mesh slicer speed: one cut of a closed sphere through its middle, plane slightly tilted, over a
// sweep of eight triangle counts from 1,000 to 200,000; the same cuts after thousands of smaller
// ones (as in play, where props and halves of every size are cut in turn), which must cost what
// they cost alone; 10,000 successive cuts to show memory stays flat; and, when CGAL is
// available, CGAL's plane split of the same meshes for comparison.
//
// The CGAL split refines the mesh along the plane and separates the two sides; it closes no
// cut face, so it does less than Slice does. Mesh conversion happens once outside the timed
// loop; since split edits the mesh in place, each iteration copies the converted mesh with the
// timer paused.
#include "engine/slicing/MeshSlicer.h"
#include "tests/support/TestMeshes.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#ifdef BUZZCUT_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#endif

using namespace engine;

namespace {

const SlicePlane kPlane{{0.02f, 0.01f, -0.03f}, {0.1f, 1.0f, 0.05f}};

const Mesh& SphereOf(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<Mesh>> cache;
    auto& m = cache[triangles];
    if (!m) m = std::make_unique<Mesh>(MakeSphereWithTriangles(size_t(triangles)));
    return *m;
}

void BM_Slice(benchmark::State& state) {
    const Mesh& mesh = SphereOf(state.range(0));
    for (auto _ : state) {
        auto cut = Slice(mesh, glm::mat4(1), kPlane);
        benchmark::DoNotOptimize(cut);
    }
    state.counters["tris"] = double(mesh.TriangleCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mesh.TriangleCount()));
}
// The sweep: 1,000 to 200,000 triangles.
void Sweep(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000}) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Slice)->Apply(Sweep);

// A cut of the given size after 2,000 cuts of the 1,000-triangle sphere, and another 20 of them
// (untimed) before each timed cut, the small cuts' results dropped as the game drops halves;
// each such cut is paired with a second cut of the same size right after it (warm: the size on
// its own). The counters give the medians of both and their ratio, measured side by side so
// that a busy machine weighs on both alike; the benchmark's time is the cut after small ones.
void BM_SliceAfterSmallCuts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Mesh& small = SphereOf(1000);
    const Mesh& mesh = SphereOf(state.range(0));
    for (int i = 0; i < 2000; ++i) benchmark::DoNotOptimize(Slice(small, glm::mat4(1), kPlane));
    std::vector<double> after, alone;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(Slice(small, glm::mat4(1), kPlane));
        auto t0 = Clock::now();
        { auto cut = Slice(mesh, glm::mat4(1), kPlane); benchmark::DoNotOptimize(cut); }
        auto t1 = Clock::now();
        { auto cut = Slice(mesh, glm::mat4(1), kPlane); benchmark::DoNotOptimize(cut); }
        auto t2 = Clock::now();
        after.push_back(std::chrono::duration<double>(t1 - t0).count());
        alone.push_back(std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(after.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["tris"] = double(mesh.TriangleCount());
    state.counters["after_small_us"] = median(after) * 1e6;
    state.counters["alone_us"] = median(alone) * 1e6;
    state.counters["ratio"] = median(alone) > 0 ? median(after) / median(alone) : 0;
}
BENCHMARK(BM_SliceAfterSmallCuts)->Apply(Sweep)->UseManualTime();

size_t HeapInUse() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// 10,000 cuts of the 5,000-triangle sphere by planes cycling through 100 orientations and
// offsets (so hull and cut-face sizes vary), results dropped as the game drops halves. The
// same cycle runs once before measuring, so per-thread scratch has reached its working size.
void BM_SliceRepeated(benchmark::State& state) {
    const Mesh& mesh = SphereOf(5000);
    SlicePlane planes[100];
    for (int i = 0; i < 100; ++i) {
        float a = 0.0628f * float(i);
        planes[i] = {{0, 0.6f * std::sin(1.7f * a), 0}, {0.4f * std::cos(a), 1.0f, 0.4f * std::sin(a)}};
    }
    const int cuts = int(state.range(0));
    for (auto& p : planes) benchmark::DoNotOptimize(Slice(mesh, glm::mat4(1), p));
    size_t heapBefore = HeapInUse(), rssBefore = ResidentBytes();
    size_t heapPeakGrowth = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < cuts; ++i) {
            auto cut = Slice(mesh, glm::mat4(1), planes[i % 100]);
            benchmark::DoNotOptimize(cut);
            if (i % 1000 == 999) {
                cut.reset();
                size_t now = HeapInUse();
                heapPeakGrowth = std::max(heapPeakGrowth, now > heapBefore ? now - heapBefore : 0);
            }
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t heapAfter = HeapInUse(), rssAfter = ResidentBytes();
    state.counters["heap_before_KiB"] = double(heapBefore) / 1024.0;
    state.counters["heap_after_KiB"] = double(heapAfter) / 1024.0;
    state.counters["heap_growth_B"] = double(heapAfter) - double(heapBefore);
    state.counters["heap_max_growth_B"] = double(heapPeakGrowth);
    state.counters["rss_growth_KiB"] = (double(rssAfter) - double(rssBefore)) / 1024.0;
    state.counters["us_per_cut"] = seconds * 1e6 / (double(cuts) * double(state.iterations()));
}
BENCHMARK(BM_SliceRepeated)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef BUZZCUT_HAVE_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The sphere with its seam and pole copies merged, as CGAL needs a connected closed surface.
SurfaceMesh ToSurfaceMesh(const Mesh& mesh) {
    SurfaceMesh sm;
    std::map<std::tuple<float, float, float>, SurfaceMesh::Vertex_index> byPos;
    std::vector<SurfaceMesh::Vertex_index> vid(mesh.Positions.size());
    for (size_t i = 0; i < mesh.Positions.size(); ++i) {
        glm::vec3 p = mesh.Positions[i];
        auto [it, fresh] = byPos.try_emplace({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f});
        if (fresh) it->second = sm.add_vertex(Kernel::Point_3(p.x, p.y, p.z));
        vid[i] = it->second;
    }
    for (auto& sub : mesh.SubMeshes)
        for (size_t k = 0; k + 2 < sub.size(); k += 3)
            sm.add_face(vid[sub[k]], vid[sub[k + 1]], vid[sub[k + 2]]);
    return sm;
}

void BM_CgalSplit(benchmark::State& state) {
    const Mesh& mesh = SphereOf(state.range(0));
    const SurfaceMesh source = ToSurfaceMesh(mesh);
    const glm::dvec3 n = glm::normalize(glm::dvec3(kPlane.Normal));
    const Kernel::Plane_3 plane(n.x, n.y, n.z, -glm::dot(n, glm::dvec3(kPlane.Point)));
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh work = source;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::split(work, plane);
        benchmark::DoNotOptimize(work.number_of_faces());
        state.PauseTiming();
        state.counters["faces_out"] = double(work.number_of_faces());
        { SurfaceMesh drop = std::move(work); }  // free outside the timed part
        state.ResumeTiming();
    }
    state.counters["tris"] = double(source.number_of_faces());
}
BENCHMARK(BM_CgalSplit)->Apply(Sweep);
#endif

}  // namespace

BENCHMARK_MAIN();
