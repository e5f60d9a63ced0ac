// The presenter's one shader program, as HLSL text compiled at start-up: a full-screen quad
// without a vertex buffer, and the display filters.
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

float3 lin(float2 uv) { return tex.SampleLevel(sl, uv, 0).rgb; }
float3 pnt(float2 uv) { return tex.SampleLevel(sp, uv, 0).rgb; }

// Each texel a flat block, blended linearly only in a band of 1/pre texel at its edges.
float3 sharp(float2 uv) {
  float2 ts = src.xy;
  float2 scale = src.zw / ts;
  float2 p = uv * ts;
  float2 pre = max(floor(scale), 1.0);
  float2 cell = floor(p);
  float2 d = frac(p) - 0.5;
  float2 r = 0.5 - 0.5 / pre;
  float2 f = (d - clamp(d, -r, r)) * pre + 0.5;
  return lin((cell + f) / ts);
}

// Catmull-Rom in nine bilinear samples.
float3 bicubic(float2 uv) {
  float2 ts = src.xy;
  float2 p = uv * ts;
  float2 t1 = floor(p - 0.5) + 0.5;
  float2 f = p - t1;
  float2 w0 = f * (-0.5 + f * (1.0 - 0.5 * f));
  float2 w1 = 1.0 + f * f * (-2.5 + 1.5 * f);
  float2 w2 = f * (0.5 + f * (2.0 - 1.5 * f));
  float2 w3 = f * f * (-0.5 + 0.5 * f);
  float2 w12 = w1 + w2;
  float2 o12 = w2 / w12;
  float2 a = (t1 - 1.0) / ts;
  float2 b = (t1 + o12) / ts;
  float2 c = (t1 + 2.0) / ts;
  float3 s = 0;
  s += lin(float2(a.x, a.y)) * w0.x * w0.y;
  s += lin(float2(b.x, a.y)) * w12.x * w0.y;
  s += lin(float2(c.x, a.y)) * w3.x * w0.y;
  s += lin(float2(a.x, b.y)) * w0.x * w12.y;
  s += lin(float2(b.x, b.y)) * w12.x * w12.y;
  s += lin(float2(c.x, b.y)) * w3.x * w12.y;
  s += lin(float2(a.x, c.y)) * w0.x * w3.y;
  s += lin(float2(b.x, c.y)) * w12.x * w3.y;
  s += lin(float2(c.x, c.y)) * w3.x * w3.y;
  return saturate(s);
}

// Scan lines and an aperture mask that fade in between 2.5 and 6.5 times the source height.
float3 crt(float2 uv, float4 pos) {
  float ty = uv.y * src.y;
  float yc = floor(ty) + 0.5;
  float3 a = sharp(float2(uv.x, yc / src.y));
  float d = ty - yc;
  float lum = dot(a, float3(0.3, 0.6, 0.1));
  float width = 6.0 + (2.5 - 6.0) * lum;
  float beam = exp(-d * d * width * 4.0);
  float strength = saturate((src.w / src.y - 2.5) / 4.0);
  float3 c = a * (1.0 + (beam * 1.35 - 1.0) * strength);
  int col = int(pos.x) % 3;
  float3 mask = col == 0 ? float3(1.0, 0.85, 0.85) : (col == 1 ? float3(0.85, 1.0, 0.85) : float3(0.85, 0.85, 1.0));
  mask = lerp(mask, float3(1.0, 1.0, 1.0), 1.0 - strength);
  return saturate(c * mask * (1.0 + 0.1 * strength));
}

// Edge-aware smoothing: keeps the texel colour across strong edges, smooth elsewhere.
float3 cartoon(float2 uv, bool enhanced) {
  float2 ts = src.xy;
  float2 p = uv * ts;
  float2 cell = (floor(p) + 0.5) / ts;
  float2 dx = float2(1.0 / ts.x, 0);
  float2 dy = float2(0, 1.0 / ts.y);
  float3 c = pnt(cell);
  float3 l = pnt(cell - dx);
  float3 r = pnt(cell + dx);
  float3 u = pnt(cell - dy);
  float3 d = pnt(cell + dy);
  float3 smooth = lin(uv);
  float eh = length(l - r);
  float ev = length(u - d);
  float3 across = eh > ev ? (u + d) * 0.5 : (l + r) * 0.5;
  float strength = saturate(max(eh, ev) * (enhanced ? 2.5 : 1.5));
  float3 edge = smooth + (c - smooth) * strength;
  float3 result = smooth + (edge - smooth) * saturate(strength * 1.35);
  if (enhanced) {
    float3 ul = pnt(cell - dx - dy);
    float3 ur = pnt(cell + dx - dy);
    float3 dl = pnt(cell - dx + dy);
    float3 dr = pnt(cell + dx + dy);
    float corner = min(length(ul - dr), length(ur - dl));
    result = result + (across - result) * saturate((eh + ev - corner) * 1.25);
  }
  return saturate(result);
}

// The side bars: a wide gaussian over a small mip level, darkened.
float3 blur(float2 uv) {
  float m = prm.y;
  float2 stp = exp2(m) / src.xy;
  float3 sum = 0;
  float wsum = 0;
  for (int y = -2; y <= 2; y++) {
    for (int x = -2; x <= 2; x++) {
      float w = exp(-(x * x + y * y) / 4.0);
      sum += tex.SampleLevel(sl, uv + float2(x, y) * stp, m).rgb * w;
      wsum += w;
    }
  }
  return sum / wsum * prm.z;
}

float4 psmain(VSOut i) : SV_Target {
  if (prm.w > 0.5) return float4(blur(i.uv), 1.0);
  int f = int(prm.x);
  float3 c;
  if (f == 0) c = sharp(i.uv);
  else if (f == 1) c = bicubic(i.uv);
  else if (f == 2) c = crt(i.uv, i.pos);
  else if (f == 4) c = cartoon(i.uv, false);
  else if (f == 5) c = cartoon(i.uv, true);
  else c = pnt(i.uv);
  return float4(c, 1.0);
}
)hlsl";
