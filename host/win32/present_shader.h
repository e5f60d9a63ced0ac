// The presenter's one shader program, as HLSL text compiled at start-up: a quad without a
// vertex buffer, and the display filters. It keeps to what every HLSL compiler we meet
// accepts, wine's included: everything inside the two entry points, no ternaries, no early
// returns, no loops (a loop inside a branch broke the branch), and helpers only as macros that
// are never called from another macro's body with its parameters (those parameters were left
// unexpanded, so the inner call read whatever variable had the same name). Texture reads are
// texel loads: BIL is a bilinear sample and PNT a point sample with clamped addressing.
#pragma once

inline constexpr char kPresentShader[] = R"hlsl(
cbuffer C : register(b0) { float4 rect; float4 src; float4 prm; float4 uvx; };
Texture2D tex : register(t0);
SamplerState sl : register(s0);
SamplerState sp : register(s1);

struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };

VSOut vsmain(uint id : SV_VertexID) {
  VSOut o;
  float2 c = float2(id & 1, id >> 1);
  o.pos = float4(rect.x + (rect.z - rect.x) * c.x, rect.y + (rect.w - rect.y) * c.y, 0, 1);
  o.uv = uvx.xy + c * uvx.zw;
  return o;
}

// BIL(uv, sz, lvl): bilinear sample at uv of level lvl, whose size is sz.
#define BIL(uv, sz, lvl) lerp(lerp(tex.Load(int3(clamp(int2(floor(((uv) * (sz) - 0.5))), int2(0, 0), int2(sz) - 1), (lvl))).rgb, tex.Load(int3(clamp(int2(floor(((uv) * (sz) - 0.5)) + float2(1, 0)), int2(0, 0), int2(sz) - 1), (lvl))).rgb, (((uv) * (sz) - 0.5) - floor(((uv) * (sz) - 0.5))).x), lerp(tex.Load(int3(clamp(int2(floor(((uv) * (sz) - 0.5)) + float2(0, 1)), int2(0, 0), int2(sz) - 1), (lvl))).rgb, tex.Load(int3(clamp(int2(floor(((uv) * (sz) - 0.5)) + float2(1, 1)), int2(0, 0), int2(sz) - 1), (lvl))).rgb, (((uv) * (sz) - 0.5) - floor(((uv) * (sz) - 0.5))).x), (((uv) * (sz) - 0.5) - floor(((uv) * (sz) - 0.5))).y)
#define PNT(uv) tex.Load(int3(clamp(int2(floor((uv) * ts)), int2(0, 0), int2(ts) - 1), 0)).rgb
#define EXP(x) pow(2.718281828459045, (x))

float4 psmain(VSOut i) : SV_Target {
  float2 ts = src.xy;
  float2 uv = i.uv;
  float3 col = float3(0, 0, 0);
  int f = int(prm.x);

  // Sharp sampling of uv: each texel a flat block, blended linearly only in a band of 1/pre
  // texel at its edges. The CRT filter samples the centre line of the source row instead.
  float2 suv = uv;
  if (f == 2) suv.y = (floor(uv.y * ts.y) + 0.5) / ts.y;
  float2 sp_p = suv * ts;
  float2 sp_pre = max(floor(src.zw / ts), 1.0);
  float2 sp_d = (sp_p - floor(sp_p)) - 0.5;
  float2 sp_r = 0.5 - 0.5 / sp_pre;
  float2 sp_f = (sp_d - clamp(sp_d, -sp_r, sp_r)) * sp_pre + 0.5;
  float3 sharp = BIL((floor(sp_p) + sp_f) / ts, ts, 0);

  if (prm.w > 0.5) {
    // The side bars: a wide gaussian over a small mip level, darkened.
    float m = prm.y;
    float texels = 1.0;  // 2 to the power m, m being 0 to 3
    if (m > 0.5) texels = 2.0;
    if (m > 1.5) texels = 4.0;
    if (m > 2.5) texels = 8.0;
    float2 stp = texels / ts;
    float2 msz = max(floor(ts / texels), 1.0);  // the size of level m
    int lvl = int(m);
    float3 sum = float3(0, 0, 0);
    float wsum = 0;
    // The 5 x 5 taps written out; the weight sum counts each distance x * x + y * y.
    sum += BIL(uv + float2(-2, -2) * stp, msz, lvl) * EXP(-8.0 / 4.0);
    sum += BIL(uv + float2(-1, -2) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(0, -2) * stp, msz, lvl) * EXP(-4.0 / 4.0);
    sum += BIL(uv + float2(1, -2) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(2, -2) * stp, msz, lvl) * EXP(-8.0 / 4.0);
    sum += BIL(uv + float2(-2, -1) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(-1, -1) * stp, msz, lvl) * EXP(-2.0 / 4.0);
    sum += BIL(uv + float2(0, -1) * stp, msz, lvl) * EXP(-1.0 / 4.0);
    sum += BIL(uv + float2(1, -1) * stp, msz, lvl) * EXP(-2.0 / 4.0);
    sum += BIL(uv + float2(2, -1) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(-2, 0) * stp, msz, lvl) * EXP(-4.0 / 4.0);
    sum += BIL(uv + float2(-1, 0) * stp, msz, lvl) * EXP(-1.0 / 4.0);
    sum += BIL(uv + float2(0, 0) * stp, msz, lvl) * EXP(-0.0 / 4.0);
    sum += BIL(uv + float2(1, 0) * stp, msz, lvl) * EXP(-1.0 / 4.0);
    sum += BIL(uv + float2(2, 0) * stp, msz, lvl) * EXP(-4.0 / 4.0);
    sum += BIL(uv + float2(-2, 1) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(-1, 1) * stp, msz, lvl) * EXP(-2.0 / 4.0);
    sum += BIL(uv + float2(0, 1) * stp, msz, lvl) * EXP(-1.0 / 4.0);
    sum += BIL(uv + float2(1, 1) * stp, msz, lvl) * EXP(-2.0 / 4.0);
    sum += BIL(uv + float2(2, 1) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(-2, 2) * stp, msz, lvl) * EXP(-8.0 / 4.0);
    sum += BIL(uv + float2(-1, 2) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(0, 2) * stp, msz, lvl) * EXP(-4.0 / 4.0);
    sum += BIL(uv + float2(1, 2) * stp, msz, lvl) * EXP(-5.0 / 4.0);
    sum += BIL(uv + float2(2, 2) * stp, msz, lvl) * EXP(-8.0 / 4.0);
    wsum = 1 * EXP(-0.0 / 4.0) + 4 * EXP(-1.0 / 4.0) + 4 * EXP(-2.0 / 4.0) + 4 * EXP(-4.0 / 4.0) + 8 * EXP(-5.0 / 4.0) + 4 * EXP(-8.0 / 4.0);
    col = sum / wsum * prm.z;
  } else if (f == 0) {
    col = sharp;
  } else if (f == 1) {
    // Catmull-Rom in nine bilinear samples.
    float2 p = uv * ts;
    float2 t1 = floor(p - 0.5) + 0.5;
    float2 fr = p - t1;
    float2 w0 = fr * (-0.5 + fr * (1.0 - 0.5 * fr));
    float2 w1 = 1.0 + fr * fr * (-2.5 + 1.5 * fr);
    float2 w2 = fr * (0.5 + fr * (2.0 - 1.5 * fr));
    float2 w3 = fr * fr * (-0.5 + 0.5 * fr);
    float2 w12 = w1 + w2;
    float2 o12 = w2 / w12;
    float2 a = (t1 - 1.0) / ts;
    float2 b = (t1 + o12) / ts;
    float2 c = (t1 + 2.0) / ts;
    col = BIL(float2(a.x, a.y), ts, 0) * w0.x * w0.y + BIL(float2(b.x, a.y), ts, 0) * w12.x * w0.y +
          BIL(float2(c.x, a.y), ts, 0) * w3.x * w0.y + BIL(float2(a.x, b.y), ts, 0) * w0.x * w12.y +
          BIL(float2(b.x, b.y), ts, 0) * w12.x * w12.y + BIL(float2(c.x, b.y), ts, 0) * w3.x * w12.y +
          BIL(float2(a.x, c.y), ts, 0) * w0.x * w3.y + BIL(float2(b.x, c.y), ts, 0) * w12.x * w3.y +
          BIL(float2(c.x, c.y), ts, 0) * w3.x * w3.y;
    col = saturate(col);
  } else if (f == 2) {
    // Scan lines and an aperture mask that fade in between 2.5 and 6.5 times the source height.
    float ty = uv.y * ts.y;
    float d = ty - (floor(ty) + 0.5);
    float lum = dot(sharp, float3(0.3, 0.6, 0.1));
    float width = 6.0 + (2.5 - 6.0) * lum;
    float beam = EXP(-d * d * width * 4.0);
    float strength = saturate((src.w / ts.y - 2.5) / 4.0);
    float3 c = sharp * (1.0 + (beam * 1.35 - 1.0) * strength);
    int column = int(i.pos.x) % 3;
    float3 mask = float3(0.85, 0.85, 1.0);
    if (column == 0) mask = float3(1.0, 0.85, 0.85);
    if (column == 1) mask = float3(0.85, 1.0, 0.85);
    mask = mask + (float3(1.0, 1.0, 1.0) - mask) * (1.0 - strength);
    col = saturate(c * mask * (1.0 + 0.1 * strength));
  } else if (f == 4 || f == 5) {
    // Edge-aware smoothing: keeps the texel colour across strong edges, smooth elsewhere.
    float2 cell = (floor(uv * ts) + 0.5) / ts;
    float2 dx = float2(1.0 / ts.x, 0);
    float2 dy = float2(0, 1.0 / ts.y);
    float3 c = PNT(cell);
    float3 l = PNT(cell - dx);
    float3 r = PNT(cell + dx);
    float3 u = PNT(cell - dy);
    float3 dn = PNT(cell + dy);
    float3 smooth = BIL(uv, ts, 0);
    float eh = length(l - r);
    float ev = length(u - dn);
    float3 across = (l + r) * 0.5;
    if (eh > ev) across = (u + dn) * 0.5;
    float gain = 1.5;
    if (f == 5) gain = 2.5;
    float strength = saturate(max(eh, ev) * gain);
    float3 edge = smooth + (c - smooth) * strength;
    float3 result = smooth + (edge - smooth) * saturate(strength * 1.35);
    if (f == 5) {
      float3 ul = PNT(cell - dx - dy);
      float3 ur = PNT(cell + dx - dy);
      float3 dl = PNT(cell - dx + dy);
      float3 dr = PNT(cell + dx + dy);
      float corner = min(length(ul - dr), length(ur - dl));
      result = result + (across - result) * saturate((eh + ev - corner) * 1.25);
    }
    col = saturate(result);
  } else {
    col = PNT(uv);
  }
  return float4(col, 1.0);
}
)hlsl";
