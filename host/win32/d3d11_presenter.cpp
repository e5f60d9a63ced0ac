#include "host/win32/d3d11_presenter.h"

#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "host/present_layout.h"
#include "host/win32/present_shader.h"
#include "runtime/core/log.h"

namespace {

struct GpuPresenter {
  HWND window;
  ID3D11Device* device;
  ID3D11DeviceContext* context;
  IDXGISwapChain* swap_chain;
  ID3D11RenderTargetView* target;
  UINT width, height;
  ID3D11Texture2D* texture;
  ID3D11ShaderResourceView* texture_view;
  int tex_width, tex_height, mip_levels;
  ID3D11VertexShader* vs;
  ID3D11PixelShader* ps;
  ID3D11Buffer* constants;
  ID3D11SamplerState* linear;
  ID3D11SamplerState* point;
  bool ready;  // set only when every start-up step succeeded
  DWORD owner;  // the thread that made the device, the only one that lets it go
} gpu;

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

void client_size(UINT* w, UINT* h) {
  RECT r = {};
  GetClientRect(gpu.window, &r);
  *w = r.right - r.left < 1 ? 1 : UINT(r.right - r.left);
  *h = r.bottom - r.top < 1 ? 1 : UINT(r.bottom - r.top);
}

using D3DCompileFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR,
                                      LPCSTR, UINT, UINT, ID3DBlob**, ID3DBlob**);

// The compiler comes from the system folder only, never from the program's folder or the path.
D3DCompileFn load_compiler() {
  static const char* names[] = {"d3dcompiler_47.dll", "d3dcompiler_43.dll"};
  for (const char* name : names) {
    HMODULE m = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (m) return reinterpret_cast<D3DCompileFn>(reinterpret_cast<void*>(GetProcAddress(m, "D3DCompile")));
  }
  return nullptr;
}

// Test hook for the wine checks (scripts/checks/wine_d3d, wine_window), not a user option:
// VSK_TEST_D3D_FAIL=device makes the device creation fail, =shader compiles a broken shader
// text, =target makes the first render target fail, so that the fallbacks to GDI can be seen
// on a machine where Direct3D 11 works.
bool forced_failure(const char* what) {
  const char* v = std::getenv("VSK_TEST_D3D_FAIL");
  return v && std::strcmp(v, what) == 0;
}

bool compile(D3DCompileFn fn, const char* entry, const char* target, ID3DBlob** code) {
  static const char kBroken[] = "float4 psmain( : SV_Target {";
  const bool broken = forced_failure("shader");
  const char* source = broken ? kBroken : kPresentShader;
  const size_t length = broken ? sizeof kBroken - 1 : sizeof kPresentShader - 1;
  ID3DBlob* errors = nullptr;
  HRESULT hr = fn(source, length, "present", nullptr, nullptr, entry, target, 0, 0, code, &errors);
  if (FAILED(hr)) {
    // The message blob need not end in NUL: print it by its size, without its last line end.
    const char* text = "?";
    int n = 1;
    if (errors && errors->GetBufferSize() > 0) {
      text = static_cast<const char*>(errors->GetBufferPointer());
      n = int(strnlen(text, errors->GetBufferSize()));
      while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) n--;
    }
    log_line(1, "shader compile failed: %.*s", n, text);
    release(errors);
    return false;
  }
  release(errors);
  return true;
}

bool create_device(UINT buffers, DXGI_SWAP_EFFECT effect, HRESULT* hr_out) {
  DXGI_SWAP_CHAIN_DESC sd = {};
  sd.BufferDesc.Width = gpu.width;
  sd.BufferDesc.Height = gpu.height;
  sd.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  sd.SampleDesc.Count = 1;
  sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  sd.BufferCount = buffers;
  sd.OutputWindow = gpu.window;
  sd.Windowed = TRUE;
  sd.SwapEffect = effect;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  if (forced_failure("device")) {
    *hr_out = DXGI_ERROR_UNSUPPORTED;
    return false;
  }
  HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 3,
                                             D3D11_SDK_VERSION, &sd, &gpu.swap_chain, &gpu.device, nullptr,
                                             &gpu.context);
  *hr_out = hr;
  return SUCCEEDED(hr);
}

// The render-target view of back buffer 0.
HRESULT make_render_target() {
  ID3D11Texture2D* back = nullptr;
  HRESULT hr = gpu.swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back));
  if (FAILED(hr)) return hr;
  hr = gpu.device->CreateRenderTargetView(back, nullptr, &gpu.target);
  back->Release();
  return hr;
}

}  // namespace

int create_render_target() { return SUCCEEDED(make_render_target()) ? 0 : -1; }

namespace {

// When start-up fails part-way the device and its swap chain are let go, so that GDI can draw
// into the window, which a swap chain would otherwise keep for itself.
void release_all() {
  release(gpu.texture_view);
  release(gpu.texture);
  release(gpu.point);
  release(gpu.linear);
  release(gpu.constants);
  release(gpu.ps);
  release(gpu.vs);
  release(gpu.target);
  release(gpu.swap_chain);
  release(gpu.context);
  release(gpu.device);
}

// Every end of the run that passes the exit hooks (the field limit, Escape, the closed window,
// a fatal report, a stop request taken at a field's end, the end of the session) comes here
// on the main thread before the process ends: a process that ends with the device, its
// context and the swap chain alive can die after its last line. Only the thread that made
// them lets them go; an end at once, with the main thread held, leaves them.
void release_at_exit() {
  if (GetCurrentThreadId() != gpu.owner) return;
  gpu.ready = false;
  if (gpu.context) {
    gpu.context->ClearState();
    gpu.context->Flush();
  }
  release_all();
}

// A start-up step that failed: said, for the run goes on with GDI.
int step_failed(const char* what, HRESULT hr) {
  log_line(1, "Direct3D 11 %s failed (%08lx); using GDI", what, static_cast<unsigned long>(hr));
  return -1;
}

// Start-up after the device and swap chain exist.
int init_pipeline(HWND window) {
  HRESULT hr;
  // The program does its own fullscreen: keep DXGI away from the window's messages.
  IDXGIDevice* dxgi_device = nullptr;
  if (SUCCEEDED(gpu.device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi_device)))) {
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(dxgi_device->GetAdapter(&adapter))) {
      IDXGIFactory* factory = nullptr;
      if (SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
        factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
        factory->Release();
      }
      adapter->Release();
    }
    dxgi_device->Release();
  }
  if (FAILED(hr = forced_failure("target") ? DXGI_ERROR_UNSUPPORTED : make_render_target()))
    return step_failed("render target", hr);

  D3DCompileFn compile_fn = load_compiler();
  if (!compile_fn) {
    log_line(1, "shader compile failed: %s", "d3dcompiler not found in the system folder");
    return -1;
  }
  ID3DBlob* vs_code = nullptr;
  ID3DBlob* ps_code = nullptr;
  if (!compile(compile_fn, "vsmain", "vs_4_0", &vs_code)) return -1;
  if (!compile(compile_fn, "psmain", "ps_4_0", &ps_code)) {
    release(vs_code);
    return -1;
  }
  hr = gpu.device->CreateVertexShader(vs_code->GetBufferPointer(), vs_code->GetBufferSize(), nullptr, &gpu.vs);
  HRESULT hr2 = gpu.device->CreatePixelShader(ps_code->GetBufferPointer(), ps_code->GetBufferSize(), nullptr, &gpu.ps);
  release(vs_code);
  release(ps_code);
  if (FAILED(hr)) return step_failed("vertex shader", hr);
  if (FAILED(hr2)) return step_failed("pixel shader", hr2);

  D3D11_BUFFER_DESC bd = {};
  bd.ByteWidth = 64;
  bd.Usage = D3D11_USAGE_DEFAULT;
  bd.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  if (FAILED(hr = gpu.device->CreateBuffer(&bd, nullptr, &gpu.constants))) return step_failed("constant buffer", hr);

  D3D11_SAMPLER_DESC sd = {};
  sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
  sd.MaxLOD = FLT_MAX;
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  if (FAILED(hr = gpu.device->CreateSamplerState(&sd, &gpu.linear))) return step_failed("linear sampler", hr);
  sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  if (FAILED(hr = gpu.device->CreateSamplerState(&sd, &gpu.point))) return step_failed("point sampler", hr);

  return 0;
}

}  // namespace

int init_d3d11(HWND window) {
  gpu.window = window;
  client_size(&gpu.width, &gpu.height);
  HRESULT hr;
  if (!create_device(2, DXGI_SWAP_EFFECT_FLIP_DISCARD, &hr) && !create_device(1, DXGI_SWAP_EFFECT_DISCARD, &hr)) {
    log_line(1, "Direct3D 11 unavailable (%08lx); using GDI", static_cast<unsigned long>(hr));
    return -1;
  }
  static bool hooked = false;
  if (!hooked) {
    gpu.owner = GetCurrentThreadId();
    std::atexit(release_at_exit);
    hooked = true;
  }
  if (init_pipeline(window) != 0) {
    release_all();
    return -1;
  }
  log_line(1, "renderer: Direct3D 11, %ux%u", gpu.width, gpu.height);
  gpu.ready = true;
  return 0;
}

void draw_pass(const PresentPass& pass, int filter) {
  float c[16] = {pass.rect[0], pass.rect[1], pass.rect[2], pass.rect[3],
                 float(gpu.tex_width), float(gpu.tex_height), pass.picture[0], pass.picture[1],
                 float(filter), pass.mip, pass.brightness, pass.blur,
                 pass.uvx[0], pass.uvx[1], pass.uvx[2], pass.uvx[3]};
  gpu.context->UpdateSubresource(gpu.constants, 0, nullptr, c, 0, 0);
  gpu.context->Draw(4, 0);
}

int present_d3d11(const uint32_t* pixels, int width, int height, int filter, int aspect) {
  if (!gpu.ready) return -1;
  UINT w, h;
  client_size(&w, &h);
  if (IsIconic(gpu.window)) return 0;
  if (w != gpu.width || h != gpu.height) {
    release(gpu.target);
    gpu.context->OMSetRenderTargets(0, nullptr, nullptr);
    if (FAILED(gpu.swap_chain->ResizeBuffers(0, w, h, DXGI_FORMAT_UNKNOWN, 0))) return -1;
    gpu.width = w;
    gpu.height = h;
    if (create_render_target() != 0) return -1;
  }
  if (!gpu.texture || width != gpu.tex_width || height != gpu.tex_height) {
    release(gpu.texture_view);
    release(gpu.texture);
    D3D11_TEXTURE2D_DESC td = {};
    td.Width = UINT(width);
    td.Height = UINT(height);
    td.MipLevels = 0;  // the full chain
    td.ArraySize = 1;
    td.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_DEFAULT;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    td.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
    if (FAILED(gpu.device->CreateTexture2D(&td, nullptr, &gpu.texture))) return -1;
    if (FAILED(gpu.device->CreateShaderResourceView(gpu.texture, nullptr, &gpu.texture_view))) {
      release(gpu.texture);
      return -1;
    }
    gpu.texture->GetDesc(&td);
    gpu.mip_levels = int(td.MipLevels);
    gpu.tex_width = width;
    gpu.tex_height = height;
  }
  gpu.context->UpdateSubresource(gpu.texture, 0, nullptr, pixels, UINT(width) * 4, 0);
  gpu.context->GenerateMips(gpu.texture_view);

  const float black[4] = {0, 0, 0, 1};
  gpu.context->ClearRenderTargetView(gpu.target, black);
  gpu.context->OMSetRenderTargets(1, &gpu.target, nullptr);
  D3D11_VIEWPORT vp = {0, 0, float(w), float(h), 0, 1};
  gpu.context->RSSetViewports(1, &vp);
  gpu.context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  gpu.context->IASetInputLayout(nullptr);
  gpu.context->VSSetShader(gpu.vs, nullptr, 0);
  gpu.context->PSSetShader(gpu.ps, nullptr, 0);
  gpu.context->VSSetConstantBuffers(0, 1, &gpu.constants);
  gpu.context->PSSetConstantBuffers(0, 1, &gpu.constants);
  ID3D11SamplerState* samplers[2] = {gpu.linear, gpu.point};
  gpu.context->PSSetSamplers(0, 2, samplers);
  gpu.context->PSSetShaderResources(0, 1, &gpu.texture_view);

  PresentLayout layout = compute_present_layout(int(w), int(h), aspect, gpu.mip_levels);
  if (layout.background) draw_pass(layout.back, filter);
  draw_pass(layout.picture, filter);
  gpu.swap_chain->Present(0, 0);
  return 0;
}
