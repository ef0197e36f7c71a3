// Load-time costs of the D3DX layer: reading a text .x mesh, computing its normals, and
// creating textures from JPEG data (power-of-two and resampled sizes).
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/d3dx8/mesh_factory.h"
#include "platform/d3dx8/texture.h"
#include "tests/d3dx8/fake_device.h"

// After the Windows types, whose TRUE and FALSE its macros would break.
#include <jpeglib.h>

namespace {

// An n x n grid of quads with normals and texture coordinates, as an exporter writes it.
std::string GridXFile(int n) {
  // Writes a text .x mesh with (n+1)^2 vertices and n^2 quads; each list item ends in ',' and the
  // last in ';', which closes the list with ';;'. For n = 100 that is 10201 vertices and 10000
  // faces.
  std::string s = "xof 0303txt 0032\nMesh grid {\n";
  const int side = n + 1;
  s += std::to_string(side * side) + ";\n";
  char buf[96];
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Vertices lie 0.5 apart in x and y, and z is ((x*y) mod 7) * 0.1, so the faces do not all
      // lie in one plane.
      std::snprintf(buf, sizeof buf, "%f;%f;%f;%s\n", x * 0.5, y * 0.5, (x * y % 7) * 0.1,
                    (y == side - 1 && x == side - 1) ? ";" : ",");
      s += buf;
    }
  s += std::to_string(n * n) + ";\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int i = y * side + x;
      // Quad corners are i, i+side, i+side+1, i+1; for n = 2 (side 3) the first face is 0,3,4,1.
      std::snprintf(buf, sizeof buf, "4;%d,%d,%d,%d;%s\n", i, i + side, i + side + 1, i + 1,
                    (y == n - 1 && x == n - 1) ? ";" : ",");
      s += buf;
    }
  // Each face points at the single normal (0,0,1), and each vertex gets texture coordinate (0.5,
  // 0.5), so the reader still parses both blocks with matching counts.
  s += "MeshNormals { 1; 0;0;1;; " + std::to_string(n * n) + ";\n";
  for (int f = 0; f < n * n; ++f) s += f == n * n - 1 ? "4;0,0,0,0;;\n" : "4;0,0,0,0;,\n";
  s += "}\nMeshTextureCoords { " + std::to_string(side * side) + ";\n";
  for (int i = 0; i < side * side; ++i) s += i == side * side - 1 ? "0.5;0.5;;\n" : "0.5;0.5;,\n";
  s += "}\n}\n";
  return s;
}

// Times parsing alone, into a fresh geometry each pass; throughput counts the bytes of the text.
void ReadTextXFile(benchmark::State& state) {
  const std::string file = GridXFile(static_cast<int>(state.range(0)));
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  for (auto _ : state) {
    xfile::MeshGeometry g;
    std::string error;
    benchmark::DoNotOptimize(xfile::ReadXFile(bytes, g, error));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(ReadTextXFile)->Arg(100)->Unit(benchmark::kMillisecond);

void ComputeNormals(benchmark::State& state) {
  const std::string file = GridXFile(static_cast<int>(state.range(0)));
  xfile::MeshGeometry g;
  std::string error;
  // The mesh is built once outside the timed loop, so only D3DXComputeNormals is timed, run again
  // on the same mesh each pass and counted in faces.
  xfile::ReadXFile(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()),
                   g, error);
  FakeDevice device;
  ID3DXMesh* mesh = nullptr;
  CreateMeshFromGeometry(&device, D3DXMESH_MANAGED, std::move(g), {}, &mesh);
  for (auto _ : state) D3DXComputeNormals(mesh);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh->GetNumFaces()));
  mesh->Release();
}
BENCHMARK(ComputeNormals)->Arg(100)->Unit(benchmark::kMicrosecond);

// Encodes an RGB picture at quality 90 into a buffer that libjpeg allocates; the bytes are copied
// out and that buffer is released with free.
std::vector<unsigned char> EncodeJpeg(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width * 3; ++x)
      row[x] = static_cast<unsigned char>((x * 7 + info.next_scanline * 3) & 0xFF);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

void CreateTextureFromJpeg(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::vector<unsigned char> jpeg = EncodeJpeg(width, height);
  FakeDevice device;
  for (auto _ : state) {
    IDirect3DTexture8* tex = nullptr;
    // Decodes and creates the texture at the default size with one level and linear filtering,
    // then releases it; items count the source picture's pixels.
    D3DXCreateTextureFromFileInMemoryEx(&device, jpeg.data(), static_cast<UINT>(jpeg.size()),
                                        D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR,
                                        0, nullptr, nullptr, &tex);
    tex->Release();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
// 256x256 is copied as it is; 640x480 is resampled to 1024x512.
BENCHMARK(CreateTextureFromJpeg)->Args({256, 256})->Args({640, 480})->Unit(benchmark::kMillisecond);

}  // namespace
